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

namespace {

void log_dispatch(ComputeSettings* settings, ConstantDispatcher machin1, ConstantDispatcher machin2,
                  ConstantDispatcher verify) {
    if (settings->mode != MODE_RAM) return;
    if (settings->algorithm == 0)
        machin1(settings);
    else if (settings->algorithm == 1)
        machin2(settings);
    else
        verify(settings);
}

} // namespace

void log_log2_dispatch(ComputeSettings* settings) {
    log_dispatch(settings, log_log2_machin1_run_ram, log_log2_machin2_run_ram, log_log2_verify_ram);
}

void log_log10_dispatch(ComputeSettings* settings) {
    log_dispatch(settings, log_log10_machin1_run_ram, log_log10_machin2_run_ram,
                 log_log10_verify_ram);
}
