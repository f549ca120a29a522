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

// The swap drivers are not in this build: run_computation refuses those
// modes before it dispatches, and any mode but Ram Only returns here.
void e_dispatch(ComputeSettings* settings) {
    if (settings->mode != MODE_RAM) return;
    if (settings->algorithm == 0)
        e_exp1_run_ram(settings);
    else if (settings->algorithm == 1)
        e_expm1_run_ram(settings);
    else
        e_verify_ram(settings);
}
