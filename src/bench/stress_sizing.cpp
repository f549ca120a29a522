// Sizing of a Stress Test constant: the largest digit count whose memory
// estimate fits a tester's budget, found on the estimates alone (no number is
// allocated to find a size).
#include "bench/bench.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

// Sets d digits and re-estimates; the doubling and the bisection stay inside
// the constant's range, so a refusal is a fault of this code.
static uint64_t memory_needed_at(ComputeSettings* s, uint64_t d) {
    if (const wchar_t* refusal = settings_set_digits(s, d)) fatal_error(refusal);
    return s->memory_needed;
}

uint64_t stress_max_digits_alg(Heap*, uint32_t constant_id, uint32_t algorithm, uint64_t budget) {
    // The record's names come from the general allocator, so the tester's
    // pool stays whole for its computations.
    ComputeSettings s;
    settings_init(nullptr, &s);
    settings_set_constant(nullptr, &s, constant_id);
    settings_set_algorithm(nullptr, &s, algorithm);
    const uint64_t most = s.digit_limit;

    // Doubling: hi is the first count whose estimate reaches the budget (or
    // the constant's limit); the count before it stayed below the budget.
    uint64_t hi = STRESS_SIZING_START_DIGITS;
    for (;;) {
        hi *= 2;
        if (hi >= most) {
            hi = most;
            break;
        }
        if (memory_needed_at(&s, hi) >= budget) break;
    }

    // Bisection on (lo, hi]: estimate(lo) < budget <= estimate(hi), except
    // that the first lo, 2^20, is never estimated.
    uint64_t lo = hi / 2, answer = 0;
    while (hi - lo > 1) {
        uint64_t mid = lo + (hi - lo) / 2;
        uint64_t need = memory_needed_at(&s, mid);
        if (need == budget) {
            answer = mid;
            break;
        }
        if (need > budget)
            hi = mid;
        else
            lo = mid;
    }
    if (answer == 0) answer = lo;
    memory_needed_at(&s, answer);
    settings_destroy(&s);
    return answer;
}

uint64_t stress_max_digits(Heap* heap, uint32_t constant_id, uint64_t memory) {
    uint64_t budget = memory > STRESS_SIZING_SLACK ? memory - STRESS_SIZING_SLACK : 0;
    uint64_t first = stress_max_digits_alg(heap, constant_id, 0, budget);
    uint64_t second = stress_max_digits_alg(heap, constant_id, 1, budget);
    return first < second ? first : second;
}
