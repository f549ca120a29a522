// The platform layer's files, processors and clocks, as the swap files, the
// digit files and the clock measurement use them.
#include "harness/emulator.h"
#include "harness/scratch.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// A scratch folder with a non-ASCII name, so paths go through UTF-8.
struct ScratchDir {
    std::string narrow; // UTF-8
    std::wstring base;
    ScratchDir() {
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string head = test_scratch_prefix("plat") + std::to_string(stamp); // ASCII
        narrow = head + "_\xc3\xa9";
        base = std::wstring(head.begin(), head.end()) + L"_\u00e9";
    }
    ~ScratchDir() { std::filesystem::remove_all(std::filesystem::u8path(narrow)); }
    std::wstring wide(const wchar_t* name = nullptr) const {
        return name ? base + L"/" + name : base;
    }
};
} // namespace

TEST(PlatformFiles, CreateTransferAllocateDelete) {
    ScratchDir dir;
    ASSERT_EQ(platform_make_directory(dir.wide().c_str()), 0);
    ASSERT_EQ(platform_make_directory(dir.wide().c_str()), 0); // already there: fine
    EXPECT_TRUE(platform_directory_exists(dir.wide().c_str()));
    EXPECT_FALSE(platform_file_exists(dir.wide().c_str())); // a directory is not a file

    std::wstring file = dir.wide(L"swap.sf");
    uint32_t rw = PLATFORM_OPEN_READ | PLATFORM_OPEN_WRITE;
    int fd =
        platform_file_open(file.c_str(), rw | PLATFORM_OPEN_CREATE_NEW | PLATFORM_OPEN_EXCLUSIVE);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(platform_file_exists(file.c_str()));
    // Exclusive creation refuses an existing file; a second exclusive open is
    // refused while the first holds it.
    EXPECT_LT(platform_file_open(file.c_str(), rw | PLATFORM_OPEN_CREATE_NEW), 0);
    EXPECT_LT(platform_file_open(file.c_str(), rw | PLATFORM_OPEN_EXCLUSIVE), 0);
    EXPECT_EQ(winerr_last(), 5u);

    int r = platform_file_allocate(fd, 1 << 20);
    EXPECT_TRUE(r == 0 || r == 1);
    if (r == 0) {
        EXPECT_EQ(platform_file_size(fd), 1 << 20);
    }
    std::vector<unsigned char> out(300000), in(300000);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (unsigned char)(i * 131 + 7);
    EXPECT_EQ(platform_file_write_at(fd, out.data(), out.size(), 12345), (int64_t)out.size());
    EXPECT_EQ(platform_file_read_at(fd, in.data(), in.size(), 12345), (int64_t)in.size());
    EXPECT_EQ(in, out);
    ASSERT_EQ(platform_file_set_size(fd, 100), 0);
    EXPECT_EQ(platform_file_size(fd), 100);
    EXPECT_EQ(platform_file_read_at(fd, in.data(), 1000, 50), 50); // short only at the end
    EXPECT_EQ(platform_file_close(fd), 0);
    EXPECT_EQ(platform_file_delete(file.c_str()), 0);
    EXPECT_FALSE(platform_file_exists(file.c_str()));
    EXPECT_LT(platform_file_delete(file.c_str()), 0);
}

TEST(PlatformFiles, StreamsWithWidePathsAndLargePositions) {
    ScratchDir dir;
    ASSERT_EQ(platform_make_directory(dir.wide().c_str()), 0);
    std::wstring file = dir.wide(L"Pi - Dec - \u00e9.txt");
    FILE* f = platform_fopen(file.c_str(), "wb+");
    ASSERT_NE(f, nullptr);
    fputs("3.14159", f);
    EXPECT_EQ(file_seek_checked(f, 2), 0);
    EXPECT_EQ(platform_ftell(f), 2);
    char buf[8] = {};
    EXPECT_EQ(fread(buf, 1, 5, f), 5u);
    EXPECT_STREQ(buf, "14159");
    // A position beyond 4 GiB is legal in every build (sparse file).
    EXPECT_EQ(platform_fseek(f, 5ull << 30), 0);
    EXPECT_EQ(platform_ftell(f), (int64_t)(5ull << 30));
    EXPECT_EQ(file_close_checked(f), 0);
    EXPECT_EQ(platform_fopen(dir.wide(L"missing").c_str(), "rb"), nullptr);
}

TEST(PlatformProcessors, AffinityPinAndRestore) {
    uint32_t n = platform_logical_processors();
    EXPECT_GE(n, 1u);
    PlatformAffinity saved;
    ASSERT_EQ(platform_pin_to_lowest_processor(&saved), 0);
    EXPECT_EQ(platform_logical_processors(), 1u); // the pinned mask holds one processor
    platform_restore_affinity(&saved);
    EXPECT_EQ(platform_logical_processors(), n);
}

TEST(PlatformProcessors, ClockSources) {
    // A virtual machine has no base_frequency and often no "@ GHz" in its
    // brand; /proc/cpuinfo still gives a value on x86 Linux, and the caller
    // measures the clock when even that is missing.
    uint32_t mhz = platform_cpu_nominal_mhz();
    EXPECT_LT(mhz, 100000u);
    uint64_t c0 = platform_cycle_counter();
    uint64_t c1 = platform_cycle_counter();
    EXPECT_GE(c1, c0);
    int64_t t0 = platform_monotonic_ns();
    EXPECT_GT(t0, 0);
    EXPECT_GE(platform_monotonic_ns(), t0);
    EXPECT_GE(platform_cpu_seconds(true), platform_cpu_seconds(false));
    EXPECT_GT(platform_memory_available(), 0u);
}

// A commit that the kernel refuses (here a range with a page-less hole: no
// memory to back it) reports "Not Enough Memory" instead of writing pages
// the system may not have. qemu-user, which runs the ia32 tests where the
// kernel cannot, takes the populate advice and does nothing, so it sees no hole.
TEST(PlatformMemory, RefusedCommitIsReported) {
    const uint64_t bytes = 80ull << 20, hole = 40ull << 20;
    char* region = (char*)platform_map(bytes);
    ASSERT_NE(region, nullptr);
    platform_unmap(region + hole, 2u << 20);
    if (!test_under_emulator()) {
        platform_set_last_error(0);
        EXPECT_FALSE(platform_commit_pages(region, bytes));
        EXPECT_EQ(platform_last_error(), PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
    }
    EXPECT_TRUE(platform_commit_pages(region, hole));
    EXPECT_EQ(region[hole - 1], 0);
    platform_unmap(region, hole);
    platform_unmap(region + hole + (2u << 20), bytes - hole - (2u << 20));
}

// A held step (a file made, then registered) blocks the exit signals on its
// own thread only, so the kernel hands the signal to another thread. That
// thread's end must wait for the step: the file, registered at the release,
// goes with the others instead of staying behind.
TEST(PlatformExit, SignalOnAnotherThreadWaitsForTheHeldStep) {
    ScratchDir dir;
    ASSERT_EQ(platform_make_directory(dir.wide().c_str()), 0);
    const std::wstring file = dir.wide(L"held.sf");
    const std::string narrow = dir.narrow + "/held.sf";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        platform_exit_handlers_install();
        std::thread step([&] {
            platform_exit_signals_hold();
            int fd = open(narrow.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
            (void)!write(ready[1], fd >= 0 ? "r" : "x", 1);
            usleep(300000); // the signal comes here, on the main thread
            platform_cleanup_add(file.c_str(), false);
            platform_exit_signals_release();
            for (;;)
                pause();
        });
        for (;;)
            pause();
    }
    ASSERT_GT(pid, 0);
    close(ready[1]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(c, 'r');
    kill(pid, SIGTERM);
    // An end that never comes (a wait that misses the release) fails here
    // in seconds, not at the suite's time limit.
    int status = 0;
    pid_t reaped = 0;
    for (int waited = 0; waited < 200 && reaped == 0; waited++) {
        reaped = waitpid(pid, &status, WNOHANG);
        if (reaped == 0) usleep(100000);
    }
    if (reaped == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_EQ(reaped, pid) << "the child did not end within 20 s of the signal";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(narrow));
}

TEST(PlatformText, Utf8Conversion) {
    const wchar_t text[] = {L'a', 0xE9, 0x20AC, 0x1F600, 0xD800, 0x110000, 0};
    EXPECT_EQ(platform_utf8_size(text), 1 + 2 + 3 + 4 + 3 + 3 + 1u);
    char out[32];
    size_t n = platform_utf8_from_wide(text, out, sizeof out);
    ASSERT_EQ(n, 17u);
    EXPECT_EQ(std::string(out, n - 1),
              "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(platform_utf8_from_wide(text, out, 16), 0u); // one byte short
}
