// Entry of Catalan's constant: the run function by algorithm and mode. A run
// computes G, writes the hexadecimal digits (the writer returns at once when
// none are asked for), builds the base conversion table and hands the result
// to the decimal writer, which takes it over.
#include "constants/catalan/catalan.h"
#include "constants/constants.h"
#include "settings/settings.h"

void catalan_lupas_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, catalan_lupas_compute_ram, 0, 0);
}

void catalan_ramanujan_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, catalan_ramanujan_compute_ram, 0, 0);
}

void catalan_dispatch(ComputeSettings* settings) {
    if (settings->mode != MODE_RAM) return;
    if (settings->algorithm == 0) catalan_lupas_run_ram(settings);
    if (settings->algorithm == 1) catalan_ramanujan_run_ram(settings);
}
