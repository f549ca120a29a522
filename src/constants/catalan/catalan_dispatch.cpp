// Entry of Catalan's constant: the run function by algorithm and mode. A run
// computes G, writes the hexadecimal digits (the writer returns at once when
// none are asked for), builds the base conversion table and hands the result
// to the decimal writer, which takes it over. Ramanujan's formula has no
// Advanced Swap form: the settings screen refuses that pair.
#include "constants/catalan/catalan.h"
#include "constants/constants.h"
#include "settings/settings.h"

void catalan_lupas_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, catalan_lupas_compute_ram, 0, 0);
}

void catalan_ramanujan_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, catalan_ramanujan_compute_ram, 0, 0);
}

void catalan_lupas_run_swap(ComputeSettings* settings) {
    constant_run_swap(settings, catalan_lupas_compute_swap, 0, 0);
}

void catalan_ramanujan_run_swap(ComputeSettings* settings) {
    constant_run_swap(settings, catalan_ramanujan_compute_swap, 0, 0);
}

void catalan_lupas_run_advswap(ComputeSettings* settings) {
    constant_run_advswap(settings, catalan_lupas_compute_advswap, 0, 0);
}

void catalan_dispatch(ComputeSettings* settings) {
    const uint32_t a = settings->algorithm;
    if (a > 1) return;
    if (settings->mode == MODE_RAM)
        (a == 0 ? catalan_lupas_run_ram : catalan_ramanujan_run_ram)(settings);
    if (settings->mode == MODE_BASIC_SWAP)
        (a == 0 ? catalan_lupas_run_swap : catalan_ramanujan_run_swap)(settings);
    if (settings->mode == MODE_ADVANCED_SWAP && a == 0) catalan_lupas_run_advswap(settings);
}
