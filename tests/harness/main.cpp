// The main of every test program.
//
// Death tests fork the test process. The program keeps idle worker threads
// between routines; a forked child would inherit the list of those workers
// without the threads themselves, so a thread start in the child could hand
// its routine to a worker that is not there and wait for it forever, and
// under qemu-user a child that starts a thread after its parent had others
// ends in an abort of the emulator itself. Before every fork the idle
// workers end, so the child starts from a process with no thread but the
// forking one; the parent makes new workers when it next needs them.
//
// Then the scratch left by test processes that were killed or ended inside
// the program goes, and a guard takes this process's own when it ends
// (harness/scratch.h).
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "harness/scratch.h"
#include "platform/platform.h"

namespace {

// Whether descriptor fd is redirected into a capture file of gtest.
bool captured(int fd) {
    char target[256];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target,
                               sizeof target - 1);
    return n > 0 && std::string(target, size_t(n)).rfind("/tmp/gtest_captured_stream.", 0) == 0;
}

// A test that fails between the start and the end of a stream capture
// leaves the stream redirected, with its own failure messages inside: the
// capture ends with the test and what it holds is shown.
class EndCaptures : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        if (captured(1)) std::fputs(testing::internal::GetCapturedStdout().c_str(), stdout);
        if (captured(2)) std::fputs(testing::internal::GetCapturedStderr().c_str(), stderr);
    }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    pthread_atfork(platform_thread_end_idle, nullptr, nullptr);
    test_scratch_sweep();
    test_scratch_guard();
    testing::UnitTest::GetInstance()->listeners().Append(new EndCaptures);
    return RUN_ALL_TESTS();
}
