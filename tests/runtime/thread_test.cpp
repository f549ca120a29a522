// Threads: start and join, the inline fallback when no thread can be made,
// non-zero return values, a fatal end from a worker while others run, and the
// reuse of started threads.
#include "helper.h"

#include "platform/platform.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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

// Started threads are kept between routines: these cases check what a worker
// that ran before must not carry over, and that the set of waiting workers
// neither grows without bound nor keeps the process from ending.
namespace {
struct Node {
    uint32_t depth;
    uint64_t leaves;
};

// A fork tree: each node runs one half on a started thread and one itself.
uint32_t fork_tree(void* p) {
    Node* n = (Node*)p;
    if (n->depth == 0) {
        n->leaves = 1;
        return 0;
    }
    Node left = {n->depth - 1, 0}, right = {n->depth - 1, 0};
    ThreadSlot slot;
    thread_start_plain(&slot, fork_tree, &left);
    fork_tree(&right);
    thread_join(&slot);
    n->leaves = left.leaves + right.leaves;
    return 0;
}

uint32_t count_call(void* p) {
    ((std::atomic<uint32_t>*)p)->fetch_add(1);
    return 0;
}
} // namespace

TEST(Threads, ManyForksReuseTheWaitingThreads) {
    // Thousands of start/join pairs, each on a thread other than the caller,
    // run on a handful of system threads (those of the widest fork).
    std::atomic<uint32_t> calls{0};
    std::vector<std::thread::id> ids;
    for (int round = 0; round < 2000; ++round) {
        Work w = {0, 0, {}};
        ThreadSlot slots[2];
        thread_start_plain(&slots[0], record_work, &w);
        thread_start_plain(&slots[1], count_call, &calls);
        thread_join(&slots[1]);
        thread_join(&slots[0]);
        EXPECT_EQ(w.ran_on_thread_count, 1u);
        EXPECT_NE(w.id, std::this_thread::get_id());
        if (std::find(ids.begin(), ids.end(), w.id) == ids.end()) ids.push_back(w.id);
    }
    EXPECT_EQ(calls.load(), 2000u);
    EXPECT_LE(ids.size(), 64u);
    // Nested forks: every leaf of a tree of depth 6 runs, many times over.
    for (int round = 0; round < 50; ++round) {
        Node root = {6, 0};
        fork_tree(&root);
        EXPECT_EQ(root.leaves, 64u);
    }
}

// A fork (a death test's) after threads have run: the child inherits no
// waiting thread that is not there, so its own starts run and join (a start
// handed to a missing worker would wait forever), also under qemu-user.
static void fork_tree_and_exit() {
    Node child{3, 0};
    fork_tree(&child);
    std::_Exit(child.leaves == 8 ? 0 : 1);
}

TEST(Threads, AForkedChildRunsItsOwnThreads) {
    Node root = {3, 0};
    fork_tree(&root); // leaves waiting threads behind
    EXPECT_EXIT(fork_tree_and_exit(), ::testing::ExitedWithCode(0), "");
    fork_tree(&root); // and new ones come for the parent
    EXPECT_EQ(root.leaves, 8u);
}

#if defined(TQ_TARGET_SSE41) || defined(TQ_TARGET_SSE3)
TEST(Threads, AWaitingThreadTakesEachStartersFloatingPointMode) {
    unsigned saved = _mm_getcsr();
    for (int round = 0; round < 4; ++round) {
        if (round % 2)
            platform_set_ftz_daz();
        else
            _mm_setcsr(saved & ~0x8040u);
        unsigned seen = 0;
        ThreadSlot slot;
        thread_start_plain(&slot, read_mxcsr, &seen);
        thread_join(&slot);
        EXPECT_EQ(seen & 0x8040u, round % 2 ? 0x8040u : 0u) << round;
    }
    _mm_setcsr(saved);
}
#endif

HELPER_CASE(thread_reused_returns_3) {
    // The worker that returned 0 before returns 3 now: its new value counts.
    for (uint32_t value : {0u, 0u, 3u}) {
        Work w = {value, 0, {}};
        ThreadSlot slot;
        thread_start_plain(&slot, record_work, &w);
        thread_join(&slot);
        console_printf("%u,", w.ran_on_thread_count);
    }
    console_print(L"not reached");
}

HELPER_CASE(thread_exit_while_idle) {
    // Threads that wait for work do not keep the process alive; the exit code
    // is the program's.
    Node root = {4, 0};
    fork_tree(&root);
    console_printf("%u leaves", (uint32_t)root.leaves);
}

TEST(Threads, AReusedThreadsValueAndTheExitWhileThreadsWait) {
    HelperResult r = run_helper("thread_reused_returns_3", "x");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "1,1,Thread Error: Thread ended with a non-zero return value: 3"
                     "Press any key to continue . . . \n");
    HelperResult idle = run_helper("thread_exit_while_idle");
    EXPECT_EQ(idle.code, 0);
    EXPECT_EQ(idle.out, "16 leaves");
}
