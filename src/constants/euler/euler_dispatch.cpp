// Entry of the Euler-Mascheroni constant: the run function by algorithm in
// Ram Only mode (0 with refinement, 1 without, any other compute and
// verify). Every other mode returns at once: nothing computed or written.
#include "constants/euler/euler_internal.h"
#include "settings/settings.h"

void euler_dispatch(ComputeSettings* settings) {
    if (settings->mode != MODE_RAM) return;
    if (settings->algorithm == 0)
        euler_bmr_run_ram(settings);
    else if (settings->algorithm == 1)
        euler_bm_run_ram(settings);
    else
        euler_verify_ram(settings);
}
