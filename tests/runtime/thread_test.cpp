// Threads: start and join, the inline fallback when no thread can be made,
// non-zero return values, and a fatal end from a worker while others run.
#include "helper.h"

#include "platform/platform.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {
struct Work {
    uint32_t value;
    uint32_t ran_on_thread_count;
    std::thread::id id;
};

uint32_t record_work(void* p) {
    Work* w = (Work*)p;
    w->id = std::this_thread::get_id();
    w->ran_on_thread_count += 1;
    return w->value;
}
} // namespace

TEST(Threads, StartAndJoinRunOnNewThreads) {
    Work work[8] = {};
    ThreadSlot slots[8];
    for (int i = 0; i < 8; ++i)
        (i % 2 ? thread_start : thread_start_plain)(&slots[i], record_work, &work[i]);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NE(slots[i], THREAD_NOT_STARTED);
        thread_join(&slots[i]);
        EXPECT_EQ(work[i].ran_on_thread_count, 1u);
        EXPECT_NE(work[i].id, std::this_thread::get_id());
    }
}

#if defined(TQ_TARGET_SSE41) || defined(TQ_TARGET_SSE3)
#include <xmmintrin.h>
static uint32_t read_mxcsr(void* p) {
    *(unsigned*)p = _mm_getcsr();
    return 0;
}

TEST(Threads, NewThreadsKeepTheFloatingPointMode) {
    unsigned saved = _mm_getcsr();
    platform_set_ftz_daz();
    unsigned seen = 0;
    ThreadSlot slot;
    thread_start_plain(&slot, read_mxcsr, &seen);
    thread_join(&slot);
    _mm_setcsr(saved);
    EXPECT_EQ(seen & 0x8040u, 0x8040u);
}
#endif

HELPER_CASE(thread_inline_fallback) {
    Work w = {0, 0, {}};
    platform_thread_fail_next(1);
    ThreadSlot slot = 0;
    thread_start(&slot, record_work, &w);
    // The routine has run before the start returned, on this thread.
    console_printf("|ran %u same %d slot %d|", w.ran_on_thread_count,
                   w.id == std::this_thread::get_id(), slot == THREAD_NOT_STARTED);
    thread_join(&slot);
    console_print(L"joined");
}

TEST(Threads, InlineFallbackWhenNoThreadCanBeMade) {
    HelperResult r = run_helper("thread_inline_fallback");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "\nWarning: Unable to create thread.\n|ran 1 same 1 slot 1|joined");
}

HELPER_CASE(thread_returns_3) {
    Work w = {3, 0, {}};
    ThreadSlot slot;
    thread_start_plain(&slot, record_work, &w);
    thread_join(&slot);
    console_print(L"not reached");
}

HELPER_CASE(thread_inline_returns_3) {
    Work w = {3, 0, {}};
    platform_thread_fail_next(1);
    ThreadSlot slot;
    thread_start_plain(&slot, record_work, &w);
    console_print(L"not reached");
}

HELPER_CASE(thread_returns_1000) {
    Work w = {1000, 0, {}};
    ThreadSlot slot;
    thread_start_plain(&slot, record_work, &w);
    thread_join(&slot);
}

TEST(Threads, NonZeroReturnEndsTheProgramWithItsValue) {
    const std::string text = "Thread Error: Thread ended with a non-zero return value: ";
    const std::string pause = "Press any key to continue . . . \n";
    HelperResult r = run_helper("thread_returns_3", "x");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, text + "3" + pause);
    // Also when the routine ran inline: the failure is not lost.
    HelperResult inl = run_helper("thread_inline_returns_3");
    EXPECT_EQ(inl.code, 3);
    EXPECT_EQ(inl.out, "\nWarning: Unable to create thread.\n" + text + "3" + pause);
    // Exit codes are 8-bit: a larger value prints whole and exits with 1.
    HelperResult big = run_helper("thread_returns_1000");
    EXPECT_EQ(big.code, 1);
    EXPECT_EQ(big.out, text + "1000" + pause);
}

namespace {
std::atomic<bool> spinning{true};
uint32_t spin_worker(void*) {
    while (spinning.load()) {
        // A worker that computes on while another thread fails.
        volatile double x = 1.0;
        for (int i = 0; i < 1000; ++i)
            x = x * 1.0000001;
    }
    return 0;
}
uint32_t failing_worker(void*) {
    fatal_error(L"worker failed");
}
} // namespace

HELPER_CASE(fatal_from_worker) {
    ThreadSlot slots[4];
    for (int i = 0; i < 3; ++i)
        thread_start_plain(&slots[i], spin_worker, nullptr);
    thread_start_plain(&slots[3], failing_worker, nullptr);
    thread_start_plain(&slots[3], failing_worker, nullptr); // two failures at once
    for (int i = 0; i < 4; ++i)
        thread_join(&slots[i]);
}

TEST(Threads, FatalEndFromAWorkerEndsTheProcessOnce) {
    HelperResult r = run_helper("fatal_from_worker");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "\n\nworker failed\n\nPress any key to continue . . . \n");
}
