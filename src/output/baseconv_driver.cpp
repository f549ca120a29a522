// Decimal conversion of a Ram Only result: normalize the fraction into an
// integer, hash it modulo 2^61-1, convert it by recursive divide-and-modulus,
// hash the decimal words, and refuse to go on unless both residues agree.
#include "output/output_internal.h"
#include "settings/settings.h"

void (*baseconv_fault_hook)(uint32_t* words, uint64_t count) = nullptr;

uint64_t baseconv_begin(uint64_t digits, uint32_t verify, int32_t status) {
    if (status > 0) {
        console_print(verify == 0 ? L"Base Converting (Primary Cutting Parameters):"
                                  : L"Base Converting (Secondary Cutting Parameters):");
        console_print(L"\n");
        timer_phase_start();
    }
    return uint64_t(double(digits) * WORDS_PER_DIGIT) + verify + 3;
}

// The Basic Swap form normalizes with its operands in swap, reads the
// integer back once for the binary hash and converts it by the swap levels.
static void to_decimal(Heap* heap, DecimalWords* out, BigFloat* x, uint64_t digits,
                       const BaseConversionTable* table, uint32_t verify, uint32_t k,
                       int32_t status, bool swap) {
    uint64_t P = baseconv_begin(digits, verify, status);
    int64_t t = swap ? baseconv_normalize_swap(heap, x, P, k, status)
                     : baseconv_normalize(heap, x, P, k, status);
    if (swap) mantissa_make_resident(heap, &x->mantissa, 0);
    Mantissa N = x->mantissa;
    x->mantissa.length = MANTISSA_RELEASED;
    x->mantissa.words = nullptr;
    x->mantissa.capacity = 0;
    x->mantissa.swap_store = nullptr;
    x->exponent = 0;
    if (status > 0) {
        status_clear_line();
        console_print(L"Hashing Binary Digits...");
    }
    uint64_t L = N.length;
    uint64_t h2 = L ? baseconv_hash_binary(N.words, L, 0) : 0;
    if (swap) mantissa_move_to_swap(nullptr, &N, run_swap_disks);
    uint64_t n = uint64_t(double(L) * DEC_WORDS_PER_WORD) + 2;
    uint32_t* words = heap_alloc_words(heap, n);
    if (swap)
        baseconv_convert_swap(heap, &N, words, n, table, k, status);
    else
        baseconv_convert(heap, &N, words, n, table, k, status);
    if (baseconv_fault_hook) baseconv_fault_hook(words, n);
    if (status > 0) {
        status_clear_line();
        console_print(L"Hashing Decimal Digits...");
    }
    uint64_t length = n;
    while (length > 0 && words[length - 1] == 0) length--;
    uint64_t h10 = baseconv_hash_decimal(words, length, 0);
    if (h2 != h10) fatal_error(L"Base Conversion: Checksum Mismatch");
    if (status > 0) timer_phase_print();
    out->words = words;
    out->exponent = t;
    out->length = length;
}

void baseconv_to_decimal_ram(Heap* heap, DecimalWords* out, BigFloat* x, uint64_t digits,
                             const BaseConversionTable* table, uint32_t verify, uint32_t k,
                             int32_t status) {
    to_decimal(heap, out, x, digits, table, verify, k, status, false);
}

void baseconv_to_decimal_swap(Heap* heap, DecimalWords* out, BigFloat* x, uint64_t digits,
                              const BaseConversionTable* table, uint32_t verify, uint32_t k,
                              int32_t status) {
    to_decimal(heap, out, x, digits, table, verify, k, status, true);
}
