// The test switches of the program as the end-to-end tests drive it: read
// from the environment (TESSARY_TEST_...) before main runs. Linked only into
// the tests' own build of the program, never into a shipped executable.
//
//   TESSARY_TEST_VERIFY_FAULT      a compute-and-verify result is corrupted
//   TESSARY_TEST_PRODUCT_FAULT=N   the N-th counted product attempt fails once
//   TESSARY_TEST_SWAP_READ_FAULT=N the N-th swap-file read fails once
//   TESSARY_TEST_STRESS_SECONDS=S  the Stress Test ends after S seconds
//   TESSARY_TEST_STRESS_DIGITS=N   Stress Test sizes are capped at N digits
//   TESSARY_TEST_STRESS_MISMATCH   every Stress Test comparison disagrees
//   TESSARY_TEST_SWAP_PEAK         at the normal end, "Peak swap bytes: N"
//                                  (the most swap-file bytes held at once)
//   TESSARY_TEST_COMMIT_FAULT=N    the next N memory pools cannot be committed
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "bignum/bignum.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "swap/swap.h"

namespace {

const char* hook_text(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// An unsigned decimal value; 0 when unset or not a number.
uint64_t hook_u64(const char* name) {
    const char* v = hook_text(name);
    if (!v) return 0;
    char* end = nullptr;
    unsigned long long n = std::strtoull(v, &end, 10);
    return end && *end == 0 ? (uint64_t)n : 0;
}

// Counted product attempts still to pass before the injected failure; 0 once
// it has fired (or when no failure is asked for).
std::atomic<uint64_t> product_fault_countdown{0};

int64_t product_fault(uint32_t attempt, int64_t code) {
    if (attempt != 0 || code != 0) return code;
    uint64_t left = product_fault_countdown.load();
    do {
        if (left == 0) return code;
    } while (!product_fault_countdown.compare_exchange_weak(left, left - 1));
    return left == 1 ? MUL_FAULT : code;
}

// Swap-file reads still to pass before the injected read fault; 0 once it
// has fired (or when none is asked for).
std::atomic<uint64_t> swap_read_fault_countdown{0};

bool swap_read_fault() {
    uint64_t left = swap_read_fault_countdown.load();
    do {
        if (left == 0) return false;
    } while (!swap_read_fault_countdown.compare_exchange_weak(left, left - 1));
    return left == 1;
}

void print_swap_peak() {
    std::fprintf(stderr, "\nPeak swap bytes: %llu\n", (unsigned long long)swap_bytes_peak.load());
}

double hook_seconds(const char* name) {
    const char* v = hook_text(name);
    if (!v) return -1.0;
    char* end = nullptr;
    double s = std::strtod(v, &end);
    return end && *end == 0 && s >= 0 ? s : -1.0;
}

// The switches and the hook pointers are constant-initialised, so they hold
// their "off" values before this runs, whatever the order of initialisation.
struct EnvHooks {
    EnvHooks() {
        run_test_hooks.verify_fault = hook_text("TESSARY_TEST_VERIFY_FAULT") != nullptr;
        run_test_hooks.stress_seconds = hook_seconds("TESSARY_TEST_STRESS_SECONDS");
        run_test_hooks.stress_digits = hook_u64("TESSARY_TEST_STRESS_DIGITS");
        run_test_hooks.stress_mismatch = hook_text("TESSARY_TEST_STRESS_MISMATCH") != nullptr;
        if (uint64_t r = hook_u64("TESSARY_TEST_SWAP_READ_FAULT")) {
            swap_read_fault_countdown = r;
            swap_read_fault_hook = swap_read_fault;
        }
        if (uint64_t n = hook_u64("TESSARY_TEST_COMMIT_FAULT"))
            platform_commit_fail_next((uint32_t)n);
        if (uint64_t n = hook_u64("TESSARY_TEST_PRODUCT_FAULT")) {
            product_fault_countdown = n;
            mul_counted_fault_hook = product_fault;
        }
        if (hook_text("TESSARY_TEST_SWAP_PEAK")) std::atexit(print_swap_peak);
    }
} env_hooks;

}  // namespace
