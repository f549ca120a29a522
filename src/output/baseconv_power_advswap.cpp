// (10^9)^n for the normalization of an Advanced Swap result: the power is
// squared exactly in the pool (the steps of the RAM power, nothing cut) while
// the pool measured at the start holds the next square, then in swap cut to
// P + 13 words; a large power is proved by its residue modulo 2^61-1.
#include "multiply/swap/swapmul.h"
#include "output/output_internal.h"
#include "runtime/run_state.h"
#include "swapnum/swapnum.h"

namespace {

constexpr uint32_t TEN9 = 1000000000u;
// A precision no square reaches: the memory phase keeps every word.
constexpr uint64_t EXACT_PRECISION = uint64_t(1) << 63;
// Room kept free beside the next square of the memory phase.
constexpr uint64_t POWER_RESERVE_BYTES = 1048576;
constexpr uint64_t POWER_BYTES_PER_WORD = 12;

int64_t digits_of(uint64_t words) {
    return int64_t(double(words) * DIGITS_PER_WORD) + 1;
}

} // namespace

void baseconv_power_checked_advswap(Heap* heap, uint64_t n, SwapFloat* out, uint64_t P, uint32_t k,
                                    int32_t status) {
    if (n == 0) {
        swapnum_set_one_advswap(out);
        return;
    }
    uint64_t F = heap_free_bytes(heap);
    BigFloat R;
    baseconv_set_word(heap, &R, TEN9);
    int bit = 63;
    while (!((n >> bit) & 1))
        bit--;
    bool in_ram = true;
    while (bit-- > 0) {
        bool set = (n >> bit) & 1;
        if (in_ram) {
            baseconv_power_step(heap, &R, set, EXACT_PRECISION, k, status);
            uint64_t len = R.mantissa.length;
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
            swapmul_square_advswap(heap, out, &t, P + 10, k, status);
            swapnum_release_advswap(out);
            *out = t;
        }
        if (set) swapnum_mul_u32_inplace_advswap(heap, out, TEN9);
        swapnum_trim_low_zeros_advswap(out);
        if (status > 0) status_pop();
    }
    if (in_ram) swapnum_move_from_ram_advswap(heap, out, &R);
    if (baseconv_power_needs_proof(n, P)) {
        uint64_t words;
        uint32_t* buffer = baseconv_take_free_words(heap, &words);
        uint64_t h = baseconv_hash_binary_advswap(out->pointer, out->length, buffer, words,
                                                  run_io_buffer, run_io_buffer_bytes);
        heap_free(buffer);
        baseconv_power_prove(h, out->exponent, n);
    }
}
