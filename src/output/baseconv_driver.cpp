// Decimal conversion of a finished result, in every memory mode: normalize
// the fraction into an integer, hash it modulo 2^61-1, convert it by recursive
// divide-and-modulus, drop the zero words at the top of the decimal words,
// hash them, and refuse to go on unless both residues agree.
//
// One body over the mode's record: the integer and its decimal words in the
// pool (Ram Only; Basic Swap with the operands parked in swap between the
// steps), or in striped swap files read through one pool buffer (Advanced
// Swap).
#include "output/output_internal.h"
#include "runtime/run_state.h"

void (*baseconv_fault_hook)(uint32_t* words, uint64_t count) = nullptr;
void (*baseconv_fault_hook_advswap)(SwapPointer words, uint64_t count) = nullptr;

uint64_t baseconv_begin(uint64_t digits, uint32_t verify, int32_t status) {
    if (status > 0) {
        console_print(verify == 0 ? L"Base Converting (Primary Cutting Parameters):"
                                  : L"Base Converting (Secondary Cutting Parameters):");
        console_print(L"\n");
        timer_phase_start();
    }
    return uint64_t(double(digits) * WORDS_PER_DIGIT) + verify + 3;
}

namespace {

// The integer is x's mantissa (exponent 0 after the normalization), consumed
// by the conversion. The Basic Swap form normalizes with its operands in
// swap, reads the integer back once for the binary hash and parks it again
// for the swap levels of the conversion.
template <bool PARK> struct InPool {
    using Number = BigFloat;
    using Words = uint32_t*;
    using Decimal = DecimalWords;

    static int64_t normalize(Heap* heap, BigFloat* x, uint64_t P, uint32_t k, int32_t status) {
        if (PARK) {
            int64_t t = baseconv_normalize_swap(heap, x, P, k, status);
            mantissa_make_resident(heap, &x->mantissa, 0);
            return t;
        }
        return baseconv_normalize(heap, x, P, k, status);
    }
    // The integer goes back to swap once hashed, before the decimal words
    // are allocated: the pool holds the conversion's working set, not both.
    static uint64_t hash_binary(Heap*, BigFloat* x) {
        uint64_t L = x->mantissa.length;
        uint64_t h = L ? baseconv_hash_binary(x->mantissa.words, L, 0) : 0;
        if (PARK) mantissa_move_to_swap(nullptr, &x->mantissa, run_swap_disks);
        return h;
    }
    static uint64_t words(const BigFloat* x) { return x->mantissa.length; }
    static uint32_t* create(Heap* heap, uint64_t n) { return heap_alloc_words(heap, n); }
    static void convert(Heap* heap, BigFloat* x, uint32_t* out, uint64_t n,
                        const BaseConversionTable* table, uint32_t k, int32_t status) {
        if (PARK) {
            baseconv_convert_swap(heap, &x->mantissa, out, n, table, k, status);
        } else {
            baseconv_convert(heap, &x->mantissa, out, n, table, k, status);
        }
        if (baseconv_fault_hook) baseconv_fault_hook(out, n);
    }
    static uint64_t top_length(uint32_t* out, uint64_t n) {
        while (n > 0 && out[n - 1] == 0)
            n--;
        return n;
    }
    static uint64_t hash_decimal(Heap*, uint32_t* out, uint64_t length) {
        return baseconv_hash_decimal(out, length, 0);
    }
};

// The integer stays in its striped file with its word exponent (folded into
// the residue and the word count); the residues read the words through one
// block of all free pool memory.
struct InSwapFiles {
    using Number = SwapFloat;
    using Words = SwapPointer;
    using Decimal = SwapDecimalNumber;

    static constexpr auto normalize = baseconv_normalize_advswap;
    static int64_t exponent(const SwapFloat* x) { return x->length ? x->exponent : 0; }
    static uint64_t hash_binary(Heap* heap, const SwapFloat* x) {
        uint64_t words;
        uint32_t* buffer = baseconv_take_free_words(heap, &words);
        uint64_t h = baseconv_hash_binary_advswap(x->pointer, x->length, buffer, words,
                                                  run_io_buffer, run_io_buffer_bytes);
        heap_free(buffer);
        int64_t E = exponent(x);
        if (E != 0) h = baseconv_mulmod(h, baseconv_pow_binary_mod(E));
        return h;
    }
    static uint64_t words(const SwapFloat* x) { return uint64_t(exponent(x) + int64_t(x->length)); }
    static SwapPointer create(Heap*, uint64_t n) { return raidfile_create(n * 4, run_swap_disks); }
    static void convert(Heap* heap, SwapFloat* x, SwapPointer out, uint64_t n,
                        BaseConversionTable* table, uint32_t k, int32_t status) {
        baseconv_convert_advswap(heap, x, &out, n, table, k, status);
        if (baseconv_fault_hook_advswap) baseconv_fault_hook_advswap(out, n);
    }
    static uint32_t read_word(SwapPointer at, uint64_t index) {
        uint32_t w = 0;
        raidfile_read(at.file, at.offset + 4 * index, &w, 4, run_io_buffer, run_io_buffer_bytes);
        return w;
    }
    static uint64_t top_length(SwapPointer out, uint64_t n) {
        while (n > 0 && read_word(out, n - 1) == 0)
            n--;
        return n;
    }
    static uint64_t hash_decimal(Heap* heap, SwapPointer out, uint64_t length) {
        uint64_t words;
        uint32_t* buffer = baseconv_take_free_words(heap, &words);
        uint64_t h = baseconv_hash_decimal_advswap(out, length, buffer, words, run_io_buffer,
                                                   run_io_buffer_bytes);
        heap_free(buffer);
        return h;
    }
};

template <class Mode, class Table>
void to_decimal(Heap* heap, typename Mode::Decimal* out, typename Mode::Number* x, uint64_t digits,
                Table* table, uint32_t verify, uint32_t k, int32_t status) {
    uint64_t P = baseconv_begin(digits, verify, status);
    int64_t t = Mode::normalize(heap, x, P, k, status);
    if (status > 0) {
        status_clear_line();
        console_print(L"Hashing Binary Digits...");
    }
    uint64_t h2 = Mode::hash_binary(heap, x);
    uint64_t n = uint64_t(double(Mode::words(x)) * DEC_WORDS_PER_WORD) + 2;
    typename Mode::Words words = Mode::create(heap, n);
    Mode::convert(heap, x, words, n, table, k, status);
    if (status > 0) {
        status_clear_line();
        console_print(L"Hashing Decimal Digits...");
    }
    uint64_t length = Mode::top_length(words, n);
    uint64_t h10 = Mode::hash_decimal(heap, words, length);
    if (h2 != h10) fatal_error(L"Base Conversion: Checksum Mismatch");
    if (status > 0) timer_phase_print();
    out->words = words;
    out->exponent = t;
    out->length = length;
}

} // namespace

void baseconv_to_decimal_ram(Heap* heap, DecimalWords* out, BigFloat* x, uint64_t digits,
                             const BaseConversionTable* table, uint32_t verify, uint32_t k,
                             int32_t status) {
    to_decimal<InPool<false>>(heap, out, x, digits, table, verify, k, status);
}

void baseconv_to_decimal_swap(Heap* heap, DecimalWords* out, BigFloat* x, uint64_t digits,
                              const BaseConversionTable* table, uint32_t verify, uint32_t k,
                              int32_t status) {
    to_decimal<InPool<true>>(heap, out, x, digits, table, verify, k, status);
}

void baseconv_to_decimal_advswap(Heap* heap, SwapDecimalNumber* out, SwapFloat* x, uint64_t digits,
                                 BaseConversionTable* table, uint32_t verify, uint32_t k,
                                 int32_t status) {
    to_decimal<InSwapFiles>(heap, out, x, digits, table, verify, k, status);
}
