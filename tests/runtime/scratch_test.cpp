// The sweep and the guard of test scratch: what an ended test process left
// goes, with its folders and files; a live process's scratch stays.
#include <gtest/gtest.h>
#include <csignal>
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

// A test process killed in the middle of a test (CTest's time limit, or
// --stop-on-failure, after which no sweep runs) leaves nothing behind: its
// guard removes its scratch and the file of the stream it was capturing.
TEST(TestScratch, KilledProcessLeavesNothing) {
    int names[2];
    ASSERT_EQ(pipe(names), 0);
    const pid_t child = fork();
    if (child == 0) {
        test_scratch_guard();
        const std::string mine = ::testing::TempDir() + "tq_guard_" + TQ_VARIANT + "_" +
                                 std::to_string(getpid()) + "_x";
        std::filesystem::create_directories(mine + "/disk0");
        std::ofstream(mine + "/disk0/tqx_1.sf") << "x";
        testing::internal::CaptureStdout();
        char capture[256] = {};
        (void)!readlink("/proc/self/fd/1", capture, sizeof capture - 1);
        const std::string report = mine + "\n" + capture + "\n";
        (void)!write(names[1], report.data(), report.size());
        kill(getpid(), SIGKILL);
    }
    ASSERT_GT(child, 0);
    close(names[1]);
    std::string report;
    char b[256];
    for (ssize_t n; (n = read(names[0], b, sizeof b)) > 0;) report.append(b, size_t(n));
    close(names[0]);
    waitpid(child, nullptr, 0);
    const size_t cut = report.find('\n');
    ASSERT_NE(cut, std::string::npos);
    const std::string scratch = report.substr(0, cut);
    const std::string capture = report.substr(cut + 1, report.size() - cut - 2);
    EXPECT_EQ(capture.rfind("/tmp/gtest_captured_stream.", 0), 0u) << capture;
    // The guard works on its own time: wait for it, up to a minute.
    for (int i = 0; i < 600 && (std::filesystem::exists(scratch) ||
                                std::filesystem::exists(capture));
         i++)
        usleep(100000);
    EXPECT_FALSE(std::filesystem::exists(scratch));
    EXPECT_FALSE(std::filesystem::exists(capture));
}
