// A Stress Test tester: takes the constants in its schedule's order, sizes
// each to its memory, computes it in Ram Only mode by one formula and then by
// the other, silently (status level 0), and compares one word of the two
// results. Equal words print a passed line; different ones mean the hardware
// erred, and the program ends.
#include "bench/bench.h"
#include "bignum/bignum.h"
#include "constants/catalan/catalan.h"
#include "constants/e/e.h"
#include "constants/euler/euler.h"
#include "constants/log/log.h"
#include "constants/pi/pi.h"
#include "constants/zeta3/zeta3.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

// ---------------------------------------------------------------------------
// The formulas and the two schedules. A constant joins the Stress Test with
// its two formulas here and a row in each schedule.
// ---------------------------------------------------------------------------

static const StressFormula PI_CHUDNOVSKY = {L" digits of Pi using Chudnovsky...", pi_chudnovsky_ram,
                                            nullptr, 0};
static const StressFormula PI_RAMANUJAN = {L" digits of Pi using Ramanujan...", pi_ramanujan_ram,
                                           nullptr, 0};
static const StressFormula E_EXP1 = {L" digits of e using exp(1)...", e_exp1_compute_ram, nullptr,
                                     0};
static const StressFormula E_EXPM1 = {L" digits of e using 1/exp(-1)...", e_expm1_compute_ram,
                                      nullptr, 0};
static const StressFormula LOG2_MACHIN1 = {L" digits of Log(2) using Machin 1...",
                                           log_log2_machin1_compute_ram, nullptr, 0};
static const StressFormula LOG2_MACHIN2 = {L" digits of Log(2) using Machin 2...",
                                           log_log2_machin2_compute_ram, nullptr, 0};
static const StressFormula ZETA3_AZ2 = {L" digits of Zeta(3) using A.Z. Formula 2...",
                                        zeta3_az2_compute_ram, nullptr, 0};
static const StressFormula ZETA3_AZ1 = {L" digits of Zeta(3) using A.Z. Formula 1...",
                                        zeta3_az1_compute_ram, nullptr, 0};
static const StressFormula LOG10_MACHIN1 = {L" digits of Log(10) using Machin 1...",
                                            log_log10_machin1_compute_ram, nullptr, 0};
static const StressFormula LOG10_MACHIN2 = {L" digits of Log(10) using Machin 2...",
                                            log_log10_machin2_compute_ram, nullptr, 0};
static const StressFormula FORMULA_CATALAN_LUPAS = {L" digits of Catalan using Lupas...",
                                                    catalan_lupas_compute_ram, nullptr, 0};
static const StressFormula FORMULA_CATALAN_RAMANUJAN = {L" digits of Catalan using Ramanujan...",
                                                        catalan_ramanujan_compute_ram, nullptr, 0};
// The run without refinement takes a + 1, so both reach the same digits.
static const StressFormula EULER_BM2 = {L" digits of Euler's Constant using B.M. 2...", nullptr,
                                        euler_bmr_compute_ram, 0};
static const StressFormula EULER_BM1 = {L" digits of Euler's Constant using B.M. 1...", nullptr,
                                        euler_bm_compute_ram, 1};

static const StressStep SCHEDULE_THREAD0[] = {
    {CONSTANT_PI, &PI_CHUDNOVSKY, &PI_RAMANUJAN},
    {CONSTANT_E, &E_EXP1, &E_EXPM1},
    {CONSTANT_LOG2, &LOG2_MACHIN1, &LOG2_MACHIN2},
    {CONSTANT_ZETA3, &ZETA3_AZ2, &ZETA3_AZ1},
    {CONSTANT_LOG10, &LOG10_MACHIN1, &LOG10_MACHIN2},
    {CONSTANT_CATALAN, &FORMULA_CATALAN_RAMANUJAN, &FORMULA_CATALAN_LUPAS},
    {CONSTANT_EULER, &EULER_BM2, &EULER_BM1},
};

static const StressStep SCHEDULE_THREAD1[] = {
    {CONSTANT_E, &E_EXP1, &E_EXPM1},
    {CONSTANT_LOG2, &LOG2_MACHIN1, &LOG2_MACHIN2},
    {CONSTANT_ZETA3, &ZETA3_AZ2, &ZETA3_AZ1},
    {CONSTANT_LOG10, &LOG10_MACHIN1, &LOG10_MACHIN2},
    {CONSTANT_EULER, &EULER_BM2, &EULER_BM1},
    {CONSTANT_CATALAN, &FORMULA_CATALAN_LUPAS, &FORMULA_CATALAN_RAMANUJAN},
    {CONSTANT_PI, &PI_CHUDNOVSKY, &PI_RAMANUJAN},
};

const StressStep* const STRESS_SCHEDULES[2] = {SCHEDULE_THREAD0, SCHEDULE_THREAD1};
const uint32_t STRESS_SCHEDULE_STEPS[2] = {sizeof SCHEDULE_THREAD0 / sizeof SCHEDULE_THREAD0[0],
                                           sizeof SCHEDULE_THREAD1 / sizeof SCHEDULE_THREAD1[0]};

// ---------------------------------------------------------------------------

static const wchar_t* const THREAD_LABELS[2] = {L"Thread 0: ", L"Thread 1: "};

void stress_result_free(BigFloat* result) {
    mantissa_release(&result->mantissa);
}

uint32_t stress_compared_word(const BigFloat* result, uint64_t p) {
    const Mantissa& m = result->mantissa;
    return m.length >= p ? m.words[m.length - p] : 0;
}

// "%0.3f seconds  ( %0.3f hours )\n" in bright yellow.
static void print_elapsed(int64_t start) {
    console_color_yellow(1);
    timer_print_seconds(timer_seconds_since(start));
    console_color_normal();
}

void stress_compare(uint32_t label, uint32_t first, uint32_t second, uint64_t test_number,
                    int64_t start) {
    // The whole verdict is one piece on the console: the other tester's lines
    // come before or after it.
    console_lock();
    console_print(L"\n");
    console_color_green(1);
    console_print(L"Thread ");
    console_printf("%u", label);
    console_print(L": Test ");
    console_print_grouped(test_number, 0);
    if (first == second) {
        console_print(L" passed.");
        console_color_normal();
        console_print(L"  ");
        console_print(L"Elapsed Time: ");
        print_elapsed(start);
        console_print(L"\n\n");
        console_unlock();
        return;
    }
    console_color_red(1);
    console_print(L" ERROR IN COMPUTATION!!!");
    console_print(L"\n");
    console_print(L"Digits from two formulas do not match. Please check your hardware.");
    console_color_normal();
    console_print(L"\n\n");
    console_print(L"Elapsed Time: ");
    print_elapsed(start);
    console_print(L"\n\n");
    // Two formulas that disagree are a failed test: exit code 1, as for every
    // other hardware error, so a script running the test sees it.
    fatal_pause_exit(1);
}

void stress_compute(Heap* heap, const StressFormula* f, BigFloat* out, uint64_t p, uint32_t k,
                    uint32_t a) {
    if (f->compute)
        f->compute(heap, out, p, k, 0);
    else
        f->compute_with_exponent(heap, a + f->exponent_offset, out, p, k, 0);
}

// One formula at d digits (p words); the word it is compared by.
static uint32_t compute_word(Heap* heap, uint32_t label, uint64_t d, const StressFormula* f,
                             uint64_t p, uint32_t k, uint32_t a) {
    console_lock();
    console_print(THREAD_LABELS[label]);
    console_print(L"Computing ");
    console_color_green(1);
    console_print_grouped(d, 0);
    console_color_cyan(1);
    console_print(f->text);
    console_color_normal();
    console_print(L"\n");
    console_unlock();

    BigFloat result{};
    stress_compute(heap, f, &result, p, k, a);

    console_lock();
    console_print(THREAD_LABELS[label]);
    console_print(L"Done.");
    console_print(L"\n");
    console_unlock();
    uint32_t word = stress_compared_word(&result, p);
    stress_result_free(&result);
    return word;
}

void stress_thread(Heap* heap, uint64_t memory, uint32_t selector) {
    if (memory <= STRESS_MINIMUM_TESTER_BYTES) fatal_error(L"Insufficient Working Size");
    int64_t start = timer_now();
    ComputeSettings settings;
    settings_init(nullptr, &settings);
    const uint32_t k = settings.thread_exponent;
    const uint32_t label = selector == 1 ? 0 : 1;
    // The second tester starts a second later, so the two do not size and
    // print in step; it polls rather than sleeps.
    if (label == 1)
        while (timer_seconds_since(start) < 1.0) {
        }

    const double bound = run_test_hooks.stress_seconds;
    const uint64_t digit_cap = run_test_hooks.stress_digits;
    const StressStep* schedule = STRESS_SCHEDULES[label];
    const uint32_t steps = STRESS_SCHEDULE_STEPS[label];
    uint64_t test_number = 1;
    for (uint32_t i = 0;; i = (i + 1) % steps) {
        const StressStep& step = schedule[i];
        uint64_t d = stress_max_digits(heap, step.constant_id, memory);
        if (digit_cap != 0 && d > digit_cap) d = digit_cap;
        uint64_t h = settings_hex_digits_of(d);
        uint64_t p = h / 8 + 2;
        uint32_t a = settings_euler_exponent(h);
        uint32_t first = compute_word(heap, label, d, step.first, p, k, a);
        uint32_t second = compute_word(heap, label, d, step.second, p, k, a);
        if (run_test_hooks.stress_mismatch) second ^= 1;
        stress_compare(label, first, second, test_number, start);
        test_number++;
        if (bound >= 0 && timer_seconds_since(start) >= bound) break;
    }
    settings_destroy(&settings);
}
