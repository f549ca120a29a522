// Fork and join of the Hybrid NTT stages: the first half of a split on a new
// thread, the second on the calling thread, joined before returning.
#include "multiply/hntt/fnt_internal.h"

void hntt_fork2(ThreadRoutine routine, void* first, void* second) {
    ThreadSlot slot;
    thread_start_plain(&slot, routine, first);
    routine(second);
    thread_join(&slot);
}

uint32_t hntt_range_thread(void* p) {
    HnttRangeArgs* a = (HnttRangeArgs*)p;
    uint64_t count = a->hi - a->lo;
    if (a->thread_levels > 0 && count >= 2 && count * a->unit >= a->threshold) {
        HnttRangeArgs x = *a, y = *a;
        uint64_t mid = a->lo + count / 2;
        x.hi = mid;
        y.lo = mid;
        x.thread_levels = y.thread_levels = a->thread_levels - 1;
        y.scratch = (char*)a->scratch + (a->slice << (a->thread_levels - 1));
        hntt_fork2(hntt_range_thread, &x, &y);
        a->result = x.result | y.result;
    } else {
        a->result = a->run(a->context, a->lo, a->hi, a->scratch);
    }
    return 0;
}

uint32_t hntt_range_run(uint32_t (*run)(void*, uint64_t, uint64_t, void*), void* context,
                        uint64_t lo, uint64_t hi, void* scratch, uint64_t slice, uint32_t T,
                        uint64_t unit, uint64_t threshold) {
    HnttRangeArgs a = {run, context, lo, hi, scratch, slice, T, unit, threshold, 0};
    hntt_range_thread(&a);
    return a.result;
}
