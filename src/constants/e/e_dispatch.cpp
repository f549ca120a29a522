// Entry of the constant e: pick the run function by algorithm and mode. The
// run functions are the shared Ram Only run (one digit before the point);
// exp(-1) converts with the secondary cutting parameters, so the two
// algorithms also go through different conversions.
#include "constants/constants.h"
#include "constants/e/e.h"
#include "settings/settings.h"

void e_exp1_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, e_exp1_compute_ram, 1, 0);
}

void e_expm1_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, e_expm1_compute_ram, 1, 1);
}

void e_exp1_run_swap(ComputeSettings* settings) {
    constant_run_swap(settings, e_exp1_compute_swap, 1, 0);
}

void e_expm1_run_swap(ComputeSettings* settings) {
    constant_run_swap(settings, e_expm1_compute_swap, 1, 1);
}

void e_exp1_run_advswap(ComputeSettings* settings) {
    constant_run_advswap(settings, e_exp1_compute_advswap, 1, 0);
}

void e_expm1_run_advswap(ComputeSettings* settings) {
    constant_run_advswap(settings, e_expm1_compute_advswap, 1, 1);
}

void e_dispatch(ComputeSettings* settings) {
    typedef void (*Run)(ComputeSettings*);
    // By mode (1 Ram Only, 2 Basic Swap, 3 Advanced Swap), then algorithm.
    static const Run RUNS[3][3] = {
        {e_exp1_run_ram, e_expm1_run_ram, e_verify_ram},
        {e_exp1_run_swap, e_expm1_run_swap, e_verify_swap},
        {e_exp1_run_advswap, e_expm1_run_advswap, e_verify_advswap},
    };
    if (settings->mode < MODE_RAM || settings->mode > MODE_ADVANCED_SWAP) return;
    const uint32_t a = settings->algorithm <= 1 ? settings->algorithm : 2;
    RUNS[settings->mode - MODE_RAM][a](settings);
}
