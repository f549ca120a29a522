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

void zeta3_dispatch(ComputeSettings* settings) {
    if (settings->algorithm > 1) return;
    // The swap series are not part of this build; the front end refuses
    // those modes before any memory is taken, so this is only a guard.
    if (settings->mode == MODE_BASIC_SWAP || settings->mode == MODE_ADVANCED_SWAP)
        fatal_error(L"Zeta(3) is not available in the swap modes in this version.");
    if (settings->mode != MODE_RAM) return;
    if (settings->algorithm == 0) zeta3_az2_run_ram(settings);
    if (settings->algorithm == 1) zeta3_az1_run_ram(settings);
}
