// Entry of the constant Pi: pick the run function by algorithm and mode; a
// run computes Pi, writes the hexadecimal digits (the writer returns at once
// when none are asked for), builds the base conversion table and hands the
// result to the decimal writer, which takes it over.
#include "constants/constants.h"
#include "constants/pi/pi_internal.h"
#include "settings/settings.h"
#include "output/output.h"

void pi_chudnovsky_ram_entry(ComputeSettings* settings) {
    constant_run_ram(settings, pi_chudnovsky_ram, 1, 0);
}

void pi_ramanujan_ram_entry(ComputeSettings* settings) {
    constant_run_ram(settings, pi_ramanujan_ram, 1, 1);
}

void pi_dispatch(ComputeSettings* settings) {
    if (settings->algorithm > 1) return;
    const bool chudnovsky = settings->algorithm == 0;
    if (settings->mode == MODE_RAM)
        constant_run_ram(settings, chudnovsky ? pi_chudnovsky_ram : pi_ramanujan_ram, 1,
                         chudnovsky ? 0 : 1);
    if (settings->mode == MODE_BASIC_SWAP)
        constant_run_swap(settings, chudnovsky ? pi_chudnovsky_swap : pi_ramanujan_swap, 1,
                          chudnovsky ? 0 : 1);
    if (settings->mode == MODE_ADVANCED_SWAP)
        constant_run_advswap(settings, chudnovsky ? pi_chudnovsky_advswap : pi_ramanujan_advswap,
                             1, chudnovsky ? 0 : 1);
}
