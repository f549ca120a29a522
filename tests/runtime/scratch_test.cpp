// The sweep of test scratch: what an ended test process left goes, with its
// folders and files; a live process's scratch stays.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/scratch.h"

TEST(TestScratch, SweepTakesOnlyWhatEndedProcessesLeft) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string dead =
        ::testing::TempDir() + "tq_sweep_" + TQ_VARIANT + "_" + std::to_string(gone) + "_x";
    const std::string live = test_scratch_prefix("sweep") + "y";
    std::filesystem::create_directories(dead + "/disk0");
    std::ofstream(dead + "/disk0/tqx_1.sf") << "x";
    std::filesystem::create_directories(live);
    test_scratch_sweep();
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    std::filesystem::remove_all(live);
}
