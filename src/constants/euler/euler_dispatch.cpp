// Entry of the Euler-Mascheroni constant: the run function by algorithm (0
// with refinement, 1 without, any other compute and verify) in Ram Only and
// Basic Swap mode. Every other mode returns at once: nothing computed or
// written.
#include "constants/euler/euler_internal.h"
#include "settings/settings.h"

void euler_dispatch(ComputeSettings* settings) {
    const bool swap = settings->mode == MODE_BASIC_SWAP;
    if (settings->mode != MODE_RAM && !swap) return;
    if (settings->algorithm == 0)
        swap ? euler_bmr_run_swap(settings) : euler_bmr_run_ram(settings);
    else if (settings->algorithm == 1)
        swap ? euler_bm_run_swap(settings) : euler_bm_run_ram(settings);
    else
        euler_verify(settings, swap);
}
