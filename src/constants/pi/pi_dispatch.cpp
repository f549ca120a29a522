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
    // The swap drivers are not part of this build: say so rather than end
    // the run as if it had written digits.
    if (settings->mode == MODE_BASIC_SWAP || settings->mode == MODE_ADVANCED_SWAP) {
        console_print_warning(L"Pi is not available in the swap modes in this version. Nothing was computed.");
        console_print(L"\n");
        return;
    }
    if (settings->mode != MODE_RAM) return;
    if (settings->algorithm == 0) pi_chudnovsky_ram_entry(settings);
    if (settings->algorithm == 1) pi_ramanujan_ram_entry(settings);
}
