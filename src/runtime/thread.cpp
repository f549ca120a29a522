// Thread start and join. A parallel step starts what it needs and joins it
// before returning; the join is the only synchronisation. (The platform keeps
// the system threads between routines, so a start is a hand-over to a waiting
// worker, not a thread creation.)
#include "runtime/runtime.h"
#include "runtime/internal.h"
#include "platform/platform.h"

// A routine that did not return 0 ends the program with its value.
[[noreturn]] static void thread_nonzero_exit(uint32_t value) {
    fatal_enter();
    console_printf("Thread Error: Thread ended with a non-zero return value: %u", value);
    fatal_pause_exit(value);
}

static void thread_start_with(ThreadSlot* slot, ThreadRoutine routine, void* argument,
                              bool above_normal) {
    uintptr_t handle = 0;
    if (platform_thread_create(&handle, routine, argument, above_normal) == 0) {
        *slot = handle;
        return;
    }
    console_color_red(1);
    console_print(L"\n");
    console_print(L"Warning: Unable to create thread.");
    console_print(L"\n");
    console_color_normal();
    *slot = THREAD_NOT_STARTED;
    uint32_t value = routine(argument);
    // The join of an inline slot returns at once, so a failure must be
    // reported here or it would be lost.
    if (value != 0) thread_nonzero_exit(value);
}

void thread_start_plain(ThreadSlot* slot, ThreadRoutine routine, void* argument) {
    thread_start_with(slot, routine, argument, false);
}

void thread_start(ThreadSlot* slot, ThreadRoutine routine, void* argument) {
    thread_start_with(slot, routine, argument, true);
}

void thread_join(ThreadSlot* slot) {
    if (*slot == THREAD_NOT_STARTED) return;
    uint32_t value = 0;
    if (platform_thread_join(*slot, &value) != 0) {
        uint32_t code = platform_last_error();
        console_color_red(1);
        console_print(L"Thread Error: Wait for thread has failed.");
        console_print(L"\n\n");
        console_print(L"Error Code = ");
        console_printf("%u", code);
        console_print(L"\n");
        console_color_normal();
        fatal_error(L"Possible Memory Allocation Failure.");
    }
    // pthread_join also releases the thread, so the close of the handle has
    // no separate failure here.
    if (value != 0) thread_nonzero_exit(value);
}
