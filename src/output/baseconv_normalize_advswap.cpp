// Normalization of an Advanced Swap result into an integer: x * (10^9)^e with
// e chosen from x's word exponent (as in RAM), the fraction words dropped by
// moving the file offset. The power is squared exactly in the pool while the
// pool measured at the start holds the next square, then in swap cut to
// P + 13 words; a large power is proved by its residue modulo 2^61-1.
#include "multiply/swap/swapmul.h"
#include "output/output_internal.h"
#include "settings/settings.h"
#include "swapnum/swapnum.h"

namespace {

constexpr double LOG10_5 = 0.6989700043360186;
constexpr uint32_t TEN9 = 1000000000u;
// Room kept free beside the next square of the memory phase.
constexpr uint64_t POWER_RESERVE_BYTES = 1048576;
constexpr uint64_t POWER_BYTES_PER_WORD = 12;

int64_t digits_of(uint64_t words) {
    return int64_t(double(words) * DIGITS_PER_WORD) + 1;
}

// R's low zero words folded into its exponent, its block slid down the pool.
void compact_power(Heap* heap, BigFloat* R) {
    Mantissa* m = &R->mantissa;
    mantissa_make_resident(heap, m, 1);
    // The bound on length stops the scan on an all-zero mantissa. Example: words {0, 0, 7} with
    // exponent 4 give z = 2, leaving {7} with exponent 6, the same value.
    uint64_t z = 0;
    while (z < m->length && m->words[z] == 0)
        z++;
    if (z) {
        mantissa_drop_low_words(heap, m, z);
        R->exponent += int64_t(z);
    }
    heap_block_slide_down(&m->words);
}

} // namespace

// Binary powering from the top bit of n down: each lower bit squares the value, and a set bit also
// multiplies by 10^9. For n = 13 (1101) the powers reached are 1, 3, 6, 13. The caller must
// release out.
void baseconv_power_checked_advswap(Heap* heap, uint64_t n, SwapFloat* out, uint64_t P, uint32_t k,
                                    int32_t status) {
    // The search for the top set bit below would not end for zero.
    if (n == 0) {
        swapnum_set_one_advswap(out);
        return;
    }
    // Measured before R is allocated and not refreshed, so the fit test below must count R's own
    // words too.
    uint64_t F = heap_free_bytes(heap);
    BigFloat R;
    R.sign = 1;
    R.exponent = 0;
    R.mantissa.words = heap_alloc_words(heap, 3);
    R.mantissa.words[0] = TEN9;
    R.mantissa.length = 1;
    R.mantissa.capacity = 3;
    R.mantissa.swap_store = nullptr;
    R.mantissa.swap_offset = 0;
    int bit = 63;
    while (!((n >> bit) & 1))
        bit--;
    bool in_ram = true;
    // The top bit is already spent by starting at 10^9. For n = 1 the body never runs and R goes
    // to swap after the loop.
    while (bit-- > 0) {
        bool set = (n >> bit) & 1;
        if (in_ram) {
            if (status > 0) status_push_number(digits_of(R.mantissa.length), 'Y', 1);
            mantissa_square_in_place(heap, &R.mantissa, 0, k);
            R.sign = 1;
            R.exponent *= 2;
            // A 32-bit factor lengthens the product by at most one word.
            if (set) bigfloat_mul_u32_in_place(heap, &R, TEN9, R.mantissa.length + 1);
            // Each factor 10^9 brings nine factors of 2, so zero words pile up at the bottom:
            // (10^9)^32 ends in 288 zero bits, nine whole words that later squares need not carry.
            compact_power(heap, &R);
            if (status > 0) status_pop();
            uint64_t len = R.mantissa.length;
            // After the last bit no square follows, so no room is asked for. The move to swap is
            // one-way.
            if (bit > 0 &&
                mulsize_multiply_memory(len, k) + POWER_BYTES_PER_WORD * len + POWER_RESERVE_BYTES >
                    F) {
                swapnum_move_from_ram_advswap(heap, out, &R);
                in_ram = false;
            }
            continue;
        }
        if (status > 0) status_push_number(digits_of(out->length), 'Y', 1);
        if (out->length != 0) {
            SwapFloat t;
            // The square needs its own number because out is still being read; out's storage is
            // then released and t's handed over by the struct copy, so t itself is not released.
            swapmul_square_advswap(heap, out, &t, P + 10, k, status);
            swapnum_release_advswap(out);
            *out = t;
        }
        if (set) swapnum_mul_u32_inplace_advswap(heap, out, TEN9);
        swapnum_trim_low_zeros_advswap(out);
        if (status > 0) status_pop();
    }
    if (in_ram) swapnum_move_from_ram_advswap(heap, out, &R);
    if (double(n) * WORDS_PER_DEC_WORD > double(P) * LOG10_5 + 2) {
        uint64_t words;
        uint32_t* buffer = baseconv_take_free_words(heap, &words);
        uint64_t h = baseconv_hash_binary_advswap(out->pointer, out->length, buffer, words,
                                                  run_io_buffer, run_io_buffer_bytes);
        heap_free(buffer);
        // The hash covers only the stored words, so the word exponent is multiplied in as its own
        // residue.
        if (out->exponent != 0) h = baseconv_mulmod(h, baseconv_pow_binary_mod(out->exponent));
        if (h != baseconv_pow_decimal_mod(n))
            fatal_error(L"Base Conversion Normalization: Checksum Mismatch");
    }
}

void baseconv_power_advswap(Heap* heap, int64_t e, SwapFloat* out, uint64_t P, uint32_t k,
                            int32_t status) {
    if (e > 0) {
        baseconv_power_checked_advswap(heap, uint64_t(e), out, P, k, status);
    } else if (e < 0) {
        baseconv_power_checked_advswap(heap, uint64_t(-e), out, P, k, status);
        // The positive power is built first, then inverted in place to P words.
        swapnum_reciprocal_advswap(heap, out, P, k, 0);
    } else {
        swapnum_set_one_advswap(out);
    }
}

int64_t baseconv_normalize_advswap(Heap* heap, SwapFloat* x, uint64_t P, uint32_t k,
                                   int32_t status) {
    if (status > 0) status_push_text(L"Normalizing...  ", 'W', 1);
    int64_t c = x->exponent;
    int64_t e = 0;
    // Both roundings keep (10^9)^e at or above 2^(-32c), so scaling does not shrink x below its
    // mantissa. At about 1.0703 decimal words per word, c = -10 gives e = 11 and c = 10 gives e =
    // -10.
    if (c < 0) e = int64_t(double(-c) * DEC_WORDS_PER_WORD) + 1;
    if (c > 0) e = -int64_t(double(c) * DEC_WORDS_PER_WORD);
    SwapFloat power;
    baseconv_power_advswap(heap, e, &power, P, k, status);
    if (status > 0) status_push_number(digits_of(P), 'Y', 1);
    if (x->length != 0) swapnum_mul_inplace_advswap(heap, x, &power, P, k, status);
    swapnum_release_advswap(&power);
    if (status > 0) status_pop();
    if (x->exponent < 0) {
        uint64_t drop = uint64_t(-x->exponent);
        if (x->length <= drop)
            fatal_assertion(L"Impossible Functional Result: ", L"Base Conversion",
                            L"Precision reduced to zero.");
        // Words are stored lowest first, four bytes each, so this truncates the fraction without
        // rewriting the file: exponent -3 and length 10 become offset + 12 and length 7.
        x->pointer.offset += 4 * drop;
        x->length -= drop;
        x->exponent = 0;
    }
    if (status > 0) status_pop();
    // The original x is about the new integer times (10^9)^(-e).
    return -e;
}
