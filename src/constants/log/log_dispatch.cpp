// Entries of Log(2) and Log(10): pick the run function by algorithm and mode.
// A run computes the value, writes the hexadecimal digits (the writer returns
// at once when none are asked for), builds the base conversion table and
// hands the result to the decimal writer, which takes it over. The secondary
// flag (Machin 2) selects the conversion's second cutting parameters.
#include "constants/constants.h"
#include "constants/log/log.h"
#include "settings/settings.h"

void log_log2_machin1_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, log_log2_machin1_compute_ram, 0, 0);
}

void log_log2_machin2_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, log_log2_machin2_compute_ram, 0, 1);
}

void log_log10_machin1_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, log_log10_machin1_compute_ram, 1, 0);
}

void log_log10_machin2_run_ram(ComputeSettings* settings) {
    constant_run_ram(settings, log_log10_machin2_compute_ram, 1, 1);
}

// Basic Swap: the result stays where the last sum of the compute left it.
void log_log2_machin1_run_swap(ComputeSettings* settings) {
    constant_run_swap_in_place(settings, log_log2_machin1_compute_swap, 0, 0);
}

void log_log2_machin2_run_swap(ComputeSettings* settings) {
    constant_run_swap_in_place(settings, log_log2_machin2_compute_swap, 0, 1);
}

void log_log10_machin1_run_swap(ComputeSettings* settings) {
    constant_run_swap_in_place(settings, log_log10_machin1_compute_swap, 1, 0);
}

void log_log10_machin2_run_swap(ComputeSettings* settings) {
    constant_run_swap_in_place(settings, log_log10_machin2_compute_swap, 1, 1);
}

void log_log2_machin1_run_advswap(ComputeSettings* settings) {
    constant_run_advswap(settings, log_log2_machin1_compute_advswap, 0, 0);
}

void log_log2_machin2_run_advswap(ComputeSettings* settings) {
    constant_run_advswap(settings, log_log2_machin2_compute_advswap, 0, 1);
}

void log_log10_machin1_run_advswap(ComputeSettings* settings) {
    constant_run_advswap(settings, log_log10_machin1_compute_advswap, 1, 0);
}

void log_log10_machin2_run_advswap(ComputeSettings* settings) {
    constant_run_advswap(settings, log_log10_machin2_compute_advswap, 1, 1);
}

namespace {

// The three routines of one mode: Machin 1, Machin 2, compute and verify.
typedef ConstantDispatcher LogRoutines[3];

void log_dispatch(ComputeSettings* settings, const LogRoutines& ram, const LogRoutines& swap,
                  const LogRoutines& advswap) {
    const LogRoutines* mode = settings->mode == MODE_RAM           ? &ram
                              : settings->mode == MODE_BASIC_SWAP    ? &swap
                              : settings->mode == MODE_ADVANCED_SWAP ? &advswap
                                                                     : nullptr;
    if (!mode) return;
    uint32_t i = settings->algorithm == 0 ? 0 : settings->algorithm == 1 ? 1 : 2;
    (*mode)[i](settings);
}

} // namespace

void log_log2_dispatch(ComputeSettings* settings) {
    static const LogRoutines ram = {log_log2_machin1_run_ram, log_log2_machin2_run_ram,
                                    log_log2_verify_ram};
    static const LogRoutines swap = {log_log2_machin1_run_swap, log_log2_machin2_run_swap,
                                     log_log2_verify_swap};
    static const LogRoutines advswap = {log_log2_machin1_run_advswap, log_log2_machin2_run_advswap,
                                        log_log2_verify_advswap};
    log_dispatch(settings, ram, swap, advswap);
}

void log_log10_dispatch(ComputeSettings* settings) {
    static const LogRoutines ram = {log_log10_machin1_run_ram, log_log10_machin2_run_ram,
                                    log_log10_verify_ram};
    static const LogRoutines swap = {log_log10_machin1_run_swap, log_log10_machin2_run_swap,
                                     log_log10_verify_swap};
    static const LogRoutines advswap = {log_log10_machin1_run_advswap,
                                        log_log10_machin2_run_advswap, log_log10_verify_advswap};
    log_dispatch(settings, ram, swap, advswap);
}
