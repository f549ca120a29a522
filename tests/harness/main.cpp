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
// the program goes (harness/scratch.h).
#include <gtest/gtest.h>

#include <pthread.h>

#include "harness/scratch.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    pthread_atfork(platform_thread_end_idle, nullptr, nullptr);
    test_scratch_sweep();
    return RUN_ALL_TESTS();
}
