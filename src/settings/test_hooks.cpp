// Test hooks: environment variables named TESSARY_TEST_..., read here and
// nowhere else. The shipped program has no command-line arguments and reads no
// environment; these exist so the tests can reach failure paths (a wrong
// product, two results that differ) and a Stress Test that ends.
#include <atomic>
#include <cstdlib>

#include "bignum/bignum.h"
#include "settings/settings.h"
#include "swap/swap.h"

static const char* hook_text(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// An unsigned decimal value; 0 when unset or not a number.
static uint64_t hook_u64(const char* name) {
    const char* v = hook_text(name);
    if (!v) return 0;
    char* end = nullptr;
    unsigned long long n = std::strtoull(v, &end, 10);
    return end && *end == 0 ? (uint64_t)n : 0;
}

bool run_test_verify_fault() {
    return hook_text("TESSARY_TEST_VERIFY_FAULT") != nullptr;
}

// Counted product attempts still to pass before the injected failure; 0 once
// it has fired (or when no failure is asked for).
static std::atomic<uint64_t> product_fault_countdown{0};

static int64_t product_fault(uint32_t attempt, int64_t code) {
    if (attempt != 0 || code != 0) return code;
    uint64_t left = product_fault_countdown.load();
    do {
        if (left == 0) return code;
    } while (!product_fault_countdown.compare_exchange_weak(left, left - 1));
    return left == 1 ? MUL_FAULT : code;
}

// Swap-file reads still to pass before the injected read fault; 0 once it
// has fired (or when none is asked for).
static std::atomic<uint64_t> swap_read_fault_countdown{0};

static bool swap_read_fault() {
    uint64_t left = swap_read_fault_countdown.load();
    do {
        if (left == 0) return false;
    } while (!swap_read_fault_countdown.compare_exchange_weak(left, left - 1));
    return left == 1;
}

void run_test_hooks_install() {
    uint64_t r = hook_u64("TESSARY_TEST_SWAP_READ_FAULT");
    if (r != 0) {
        swap_read_fault_countdown = r;
        swap_read_fault_hook = swap_read_fault;
    }
    uint64_t n = hook_u64("TESSARY_TEST_PRODUCT_FAULT");
    if (n == 0) return;
    product_fault_countdown = n;
    mul_counted_fault_hook = product_fault;
}

double run_test_stress_seconds() {
    const char* v = hook_text("TESSARY_TEST_STRESS_SECONDS");
    if (!v) return -1.0;
    char* end = nullptr;
    double s = std::strtod(v, &end);
    return end && *end == 0 && s >= 0 ? s : -1.0;
}

uint64_t run_test_stress_digits() {
    return hook_u64("TESSARY_TEST_STRESS_DIGITS");
}

bool run_test_stress_mismatch() {
    return hook_text("TESSARY_TEST_STRESS_MISMATCH") != nullptr;
}
