// Entry of the constant Zeta(3): pick the run function by algorithm and
// mode; a run computes Zeta(3), writes the hexadecimal digits (the writer
// returns at once when none are asked for), builds the base conversion table
// and hands the result to the decimal writer, which takes it over.
#include "constants/constants.h"
#include "constants/zeta3/zeta3_internal.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

// The digit before the point is 1; Formula 1 converts with the secondary
// cutting parameters.
void zeta3_az2_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, zeta3_az2_compute_ram, 1, 0);
}

void zeta3_az1_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, zeta3_az1_compute_ram, 1, 1);
}

void zeta3_az2_run_swap(ComputeSettings* settings) {
    constant_run_swap(settings, zeta3_az2_compute_swap, 1, 0);
}

void zeta3_az1_run_swap(ComputeSettings* settings) {
    constant_run_swap(settings, zeta3_az1_compute_swap, 1, 1);
}

void zeta3_az2_run_advswap(ComputeSettings* settings) {
    constant_run_advswap(settings, zeta3_az2_compute_advswap, 1, 0);
}

void zeta3_az1_run_advswap(ComputeSettings* settings) {
    constant_run_advswap(settings, zeta3_az1_compute_advswap, 1, 1);
}

void zeta3_dispatch(ComputeSettings* settings) {
    typedef void (*Run)(ComputeSettings*);
    // By mode (1 Ram Only, 2 Basic Swap, 3 Advanced Swap), then algorithm.
    static const Run RUNS[3][2] = {
        {zeta3_az2_run_ram, zeta3_az1_run_ram},
        {zeta3_az2_run_swap, zeta3_az1_run_swap},
        {zeta3_az2_run_advswap, zeta3_az1_run_advswap},
    };
    if (settings->algorithm > 1) return;
    if (settings->mode < MODE_RAM || settings->mode > MODE_ADVANCED_SWAP) return;
    RUNS[settings->mode - MODE_RAM][settings->algorithm](settings);
}
