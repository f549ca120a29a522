// The verdict of a compute-and-verify run, shared by every constant that
// computes its digits twice by two formulas.
#include <cstdlib>

#include "runtime/runtime.h"
#include "settings/settings.h"

// Packs the last digits of a result into a 64-bit key, and turns two differing keys into a red
// message, a failure flag and exit code 1.
int run_exit_code = 0;

uint64_t run_last_digits_key(const ComputeSettings* s) {
    uint64_t key = 0;
    // Each digit shifts the key by four bits, so only the last sixteen remain; "314" gives 0x314.
    for (const char* c = s->last_digits; *c && c < s->last_digits + sizeof s->last_digits; c++)
        key = key * 16 + (uint64_t)(uint8_t)(*c - '0');
    return key;
}

void run_verify_verdict(ComputeSettings* s, uint64_t computation_key, uint64_t verification_key) {
    if (computation_key == verification_key) {
        console_set_attribute(10);
        console_print(L"The digits appear to match. Computation Successful.");
    } else {
        console_set_attribute(12);
        console_print(L"The digits do not match. Computation Failed.");
        s->verification_failed = 1;
        // A later match does not reset this, so one mismatch persists.
        run_exit_code = 1;
    }
    console_set_attribute(7);
    console_print(L"\n");
}

bool run_test_verify_fault() {
    const char* v = std::getenv("TESSARY_TEST_VERIFY_FAULT");
    // A variable set but empty counts as unset.
    return v && *v;
}
