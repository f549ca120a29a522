// The Stress Test's pieces that decide what the testers do: the memory-limit
// table and the pools it gives, the sizing against the memory estimate, the
// two schedules, the compared word.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

#include "bench/bench.h"
#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

namespace {

constexpr uint64_t MIB = 1048576, GIB = 1024 * MIB;

TEST(StressLimits, TableReserveAndTesterPools) {
    EXPECT_EQ(STRESS_MEMORY_LIMITS[0], 536870912u);
    EXPECT_EQ(STRESS_MEMORY_LIMITS[17], 146028888064u);
    EXPECT_EQ(STRESS_MEMORY_LIMITS[18], 0u);
    for (uint32_t i = 1; i < 18; i++)
        EXPECT_LT(STRESS_MEMORY_LIMITS[i - 1], STRESS_MEMORY_LIMITS[i]);
#if defined(TQ_TARGET_IA32)
    // Only the limits below 2 GiB: 0.5, 1 and 1.5 GiB.
    EXPECT_EQ(stress_limit_count(), 3u);
#else
    EXPECT_EQ(stress_limit_count(), 18u);
#endif
#if defined(TQ_TARGET_SSE41)
    // The twiddle tables of 5 x 2^19 points: levels 22, 20 and 20.
    EXPECT_EQ(stress_twiddle_reserve(), 100663296u);
#endif
    // The program and the stacks of two runs' threads at the default count:
    // 4 MiB and 64 KiB for each of 2 x 2^(k+2) threads (at most 1,024).
    uint32_t k = settings_default_thread_exponent();
    uint64_t threads = k + 3 <= 10 ? uint64_t(1) << (k + 3) : 1024;
    EXPECT_EQ(stress_process_reserve(), 4 * MIB + threads * 65536);
    // Any build: both reserves come out of the limit before it is halved, and
    // an odd remainder drops its half byte.
    uint64_t r = stress_twiddle_reserve() + stress_process_reserve();
    EXPECT_GT(r, stress_twiddle_reserve());
    EXPECT_EQ(stress_tester_bytes(GIB + 1), (GIB + 1 - r) / 2);
    EXPECT_EQ(stress_tester_bytes(256 * MIB), (256 * MIB - r) / 2);
    EXPECT_EQ(stress_tester_bytes(r - 1), 0u);
}

// Memory Needed of one constant and algorithm, Ram Only, at any digit count.
struct Estimate {
    ComputeSettings s;
    Estimate(uint32_t id, uint32_t algorithm) {
        settings_init(nullptr, &s);
        settings_set_constant(nullptr, &s, id);
        settings_set_algorithm(nullptr, &s, algorithm);
    }
    ~Estimate() { settings_destroy(&s); }
    uint64_t at(uint64_t d) {
        EXPECT_EQ(settings_set_digits(&s, d), nullptr);
        return s.memory_needed;
    }
};

TEST(StressSizing, LargestSizeWithinTheBudget) {
    const uint32_t ids[] = {CONSTANT_PI,    CONSTANT_E,       CONSTANT_LOG2, CONSTANT_ZETA3,
                            CONSTANT_LOG10, CONSTANT_CATALAN, CONSTANT_EULER};
    // The pools of 256 MiB and of option 1 in tessary-sse41, less the slack,
    // and a budget of 1.5 GiB that needs several doublings.
    const uint64_t budgets[] = {83886080 - 2 * MIB, 218103808 - 2 * MIB, 3 * GIB / 2};
    for (uint32_t id : ids) {
        for (uint32_t alg = 0; alg < 2; alg++) {
            Estimate needed(id, alg);
            for (uint64_t b : budgets) {
                uint64_t d = stress_max_digits_alg(nullptr, id, alg, b);
                SCOPED_TRACE(testing::Message() << "id " << id << " alg " << alg << " budget " << b
                                                << " digits " << d);
                ASSERT_GE(d, STRESS_SIZING_START_DIGITS);
                if (d == STRESS_SIZING_START_DIGITS) continue; // the floor
                EXPECT_LE(needed.at(d), b);
                EXPECT_GE(needed.at(d + 1), b);
            }
        }
    }
}

TEST(StressSizing, BothFormulasFitAndTinyBudgetsKeepTheFloor) {
    const uint64_t memory = 218103808;
    for (uint32_t id : {CONSTANT_PI, CONSTANT_CATALAN, CONSTANT_EULER}) {
        uint64_t d = stress_max_digits(nullptr, id, memory);
        uint64_t b = memory - STRESS_SIZING_SLACK;
        EXPECT_EQ(d, std::min(stress_max_digits_alg(nullptr, id, 0, b),
                              stress_max_digits_alg(nullptr, id, 1, b)));
    }
    // Even 2^21 digits are beyond a 1 MiB budget: the sizing never goes
    // below half the first doubled count.
    EXPECT_EQ(stress_max_digits_alg(nullptr, CONSTANT_PI, 0, MIB), 1048576u);
}

TEST(StressSchedules, OrderOfBothTesters) {
    struct Expected {
        uint32_t id;
        const wchar_t* first;
        const wchar_t* second;
    };
    const Expected thread0[] = {
        {CONSTANT_PI, L"Pi using Chudnovsky", L"Pi using Ramanujan"},
        {CONSTANT_E, L"e using exp(1)", L"e using 1/exp(-1)"},
        {CONSTANT_LOG2, L"Log(2) using Machin 1", L"Log(2) using Machin 2"},
        {CONSTANT_ZETA3, L"Zeta(3) using A.Z. Formula 2", L"Zeta(3) using A.Z. Formula 1"},
        {CONSTANT_LOG10, L"Log(10) using Machin 1", L"Log(10) using Machin 2"},
        {CONSTANT_CATALAN, L"Catalan using Ramanujan", L"Catalan using Lupas"},
        {CONSTANT_EULER, L"Euler's Constant using B.M. 2", L"Euler's Constant using B.M. 1"},
    };
    const Expected thread1[] = {
        {CONSTANT_E, L"e using exp(1)", L"e using 1/exp(-1)"},
        {CONSTANT_LOG2, L"Log(2) using Machin 1", L"Log(2) using Machin 2"},
        {CONSTANT_ZETA3, L"Zeta(3) using A.Z. Formula 2", L"Zeta(3) using A.Z. Formula 1"},
        {CONSTANT_LOG10, L"Log(10) using Machin 1", L"Log(10) using Machin 2"},
        {CONSTANT_EULER, L"Euler's Constant using B.M. 2", L"Euler's Constant using B.M. 1"},
        {CONSTANT_CATALAN, L"Catalan using Lupas", L"Catalan using Ramanujan"},
        {CONSTANT_PI, L"Pi using Chudnovsky", L"Pi using Ramanujan"},
    };
    const Expected* expected[2] = {thread0, thread1};
    for (uint32_t t = 0; t < 2; t++) {
        ASSERT_EQ(STRESS_SCHEDULE_STEPS[t], 7u);
        for (uint32_t i = 0; i < 7; i++) {
            const StressStep& step = STRESS_SCHEDULES[t][i];
            const Expected& e = expected[t][i];
            SCOPED_TRACE(testing::Message() << "thread " << t << " step " << i);
            EXPECT_EQ(step.constant_id, e.id);
            std::wstring first = std::wstring(L" digits of ") + e.first + L"...";
            std::wstring second = std::wstring(L" digits of ") + e.second + L"...";
            EXPECT_EQ(std::wstring(step.first->text), first);
            EXPECT_EQ(std::wstring(step.second->text), second);
            // Exactly one compute function each; only the Euler-Mascheroni
            // constant takes the exponent, B.M. 1 one above B.M. 2's.
            for (const StressFormula* f : {step.first, step.second}) {
                EXPECT_NE(f->compute == nullptr, f->compute_with_exponent == nullptr);
                EXPECT_EQ(f->compute_with_exponent != nullptr, e.id == CONSTANT_EULER);
            }
            if (e.id == CONSTANT_EULER) {
                EXPECT_EQ(step.first->exponent_offset, 0u);
                EXPECT_EQ(step.second->exponent_offset, 1u);
            }
        }
    }
}

// Every pair of both schedules, as a tester runs it but small: nothing on the
// console, no status segment left, and the compared words agree.
TEST(StressSchedules, PairsAreSilentAndAgree) {
    const uint64_t p = 1200; // past every series' sequential cut-off
    const uint32_t a = settings_euler_exponent((p - 2) * 8);
    Heap heap;
    heap_init(nullptr, &heap, 64 * MIB);
    fft_twiddles_ensure(4 * p);
    for (uint32_t t = 0; t < 2; t++) {
        for (uint32_t i = 0; i < STRESS_SCHEDULE_STEPS[t]; i++) {
            const StressStep& step = STRESS_SCHEDULES[t][i];
            SCOPED_TRACE(testing::Message() << "thread " << t << " constant " << step.constant_id);
            BigFloat x{}, y{};
            testing::internal::CaptureStdout();
            stress_compute(&heap, step.first, &x, p, 1, a);
            stress_compute(&heap, step.second, &y, p, 1, a);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(status_line_current()->segment_count, 0u);
            EXPECT_EQ(stress_compared_word(&x, p), stress_compared_word(&y, p));
            EXPECT_EQ(stress_compared_word(&x, p - 1), stress_compared_word(&y, p - 1));
            stress_result_free(&y);
            stress_result_free(&x);
        }
    }
    heap_destroy(&heap);
}

TEST(StressCompare, WordIsThePthFromTheTop) {
    uint32_t words[6] = {10, 11, 12, 13, 14, 15};
    BigFloat x{};
    x.mantissa.words = words;
    x.mantissa.length = 6;
    EXPECT_EQ(stress_compared_word(&x, 1), 15u);
    EXPECT_EQ(stress_compared_word(&x, 4), 12u);
    EXPECT_EQ(stress_compared_word(&x, 6), 10u);
}

} // namespace
