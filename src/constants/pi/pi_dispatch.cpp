// Entry of the constant Pi: pick the run function by algorithm and mode; a
// run computes Pi, writes the hexadecimal digits (the writer returns at once
// when none are asked for), builds the base conversion table and hands the
// result to the decimal writer, which takes it over.
#include "constants/pi/pi_internal.h"
#include "settings/settings.h"
#include "output/output.h"

namespace {

void pi_run_ram(ComputeSettings* settings, const PiSeries* s, uint32_t second_run) {
    Heap* heap = settings->heap;
    uint64_t p = settings->precision_words;
    uint32_t k = settings->thread_exponent;
    int32_t status = (int32_t)settings->status_level;

    BigFloat result;
    pi_compute_ram(s, heap, &result, p, k, status);
    pi_compact1(&result);
    console_print(L"\n");
    digits_write_hex(settings, &result, 1, second_run, status);
    console_print(L"\n");
    BaseConversionTable table;
    basetable_build_ram(heap, &result, &table, k, status);
    digits_write_dec(settings, &result, 1, &table, second_run, status);
    basetable_release_ram(&table);
}

}  // namespace

void pi_chudnovsky_ram_entry(ComputeSettings* settings) {
    pi_run_ram(settings, &PI_CHUDNOVSKY, 0);
}

void pi_ramanujan_ram_entry(ComputeSettings* settings) { pi_run_ram(settings, &PI_RAMANUJAN, 1); }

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
