// Decimal conversion of an Advanced Swap result: normalize into an integer,
// hash it, convert it into base-10^9 words in a new striped file, drop the
// zero words at the top, hash the decimal words, and refuse to go on unless
// both residues modulo 2^61-1 agree.
#include "settings/settings.h"
#include "multiply/swap/swapmul.h"
#include "output/output_internal.h"

namespace {

uint32_t read_word(SwapPointer at, uint64_t index) {
    uint32_t w = 0;
    raidfile_read(at.file, at.offset + 4 * index, &w, 4, run_io_buffer, run_io_buffer_bytes);
    return w;
}

} // namespace

void baseconv_to_decimal_advswap(Heap* heap, SwapDecimalNumber* out, SwapFloat* x, uint64_t digits,
                                 BaseConversionTable* table, uint32_t verify, uint32_t k,
                                 int32_t status) {
    uint64_t P = baseconv_begin(digits, verify, status);
    int64_t t = baseconv_normalize_advswap(heap, x, P, k, status);
    if (status > 0) {
        status_clear_line();
        console_print(L"Hashing Binary Digits...");
    }
    uint64_t words;
    uint32_t* buffer = baseconv_take_free_words(heap, &words);
    uint64_t h2 = baseconv_hash_binary_advswap(x->pointer, x->length, buffer, words, run_io_buffer,
                                               run_io_buffer_bytes);
    heap_free(buffer);
    int64_t E = x->length ? x->exponent : 0;
    if (E != 0) h2 = baseconv_mulmod(h2, baseconv_pow_binary_mod(E));
    uint64_t D0 = uint64_t(double(E + int64_t(x->length)) * DEC_WORDS_PER_WORD) + 2;
    SwapPointer result = raidfile_create(D0 * 4, run_swap_disks);
    baseconv_convert_advswap(heap, x, &result, D0, table, k, status);
    if (baseconv_fault_hook_advswap) baseconv_fault_hook_advswap(result, D0);
    if (status > 0) {
        status_clear_line();
        console_print(L"Hashing Decimal Digits...");
    }
    uint64_t D = D0;
    while (D > 0 && read_word(result, D - 1) == 0)
        D--;
    buffer = baseconv_take_free_words(heap, &words);
    uint64_t h10 =
        baseconv_hash_decimal_advswap(result, D, buffer, words, run_io_buffer, run_io_buffer_bytes);
    heap_free(buffer);
    if (h2 != h10) fatal_error(L"Base Conversion: Checksum Mismatch");
    if (status > 0) timer_phase_print();
    out->words = result;
    out->exponent = t;
    out->length = D;
}

void (*baseconv_fault_hook_advswap)(SwapPointer words, uint64_t count) = nullptr;
