// Sqrt(n) and the Golden Ratio in Advanced Swap mode: the inverse square root
// as a swap number, times n (or 5), for the Golden Ratio plus 1/2 written
// into the first word after the point on disk; then the hexadecimal digits,
// the Advanced Swap table and the decimal digits, which consume the result.
#include "constants/sqrt/sqrt.h"

#include "bignum/bignum.h"
#include "constants/constants.h"
#include "multiply/swap/swapmul.h"
#include "output/output.h"
#include "settings/settings.h"
#include "swapnum/swapnum.h"

namespace {

constexpr uint64_t GUARD_WORDS = 10;

void run(Heap* heap, uint32_t m, uint32_t c, bool golden, SwapFloat* out, uint64_t precision,
         uint32_t k, int32_t status, const wchar_t* label) {
    uint64_t p = precision + GUARD_WORDS;
    int64_t t0 = timer_now();
    console_print(L"InvSqrt...\n");
    timer_phase_start();
    status_push_text(L"Iterating: ", 'W', 0);
    invsqrt_advswap(heap, m, out, p, k, status);
    swapnum_mul_u32_inplace_advswap(heap, out, c);
    if (golden) {
        // 5/sqrt(20) = 1.118...: the top word is the integer part 1 and the
        // top bit of the next one is 0, so adding 2^31 there adds 1/2 with
        // no carry (0x1E3779B9 becomes 0x9E3779B9).
        if (out->length < 2 || out->exponent + int64_t(out->length) != 1)
            fatal_assertion(L"Impossible Functional Result: ", L"Golden Ratio",
                            L"Unexpected integer part.");
        uint64_t at = out->pointer.offset + 4 * (out->length - 2);
        uint32_t w = 0;
        raidfile_read(out->pointer.file, at, &w, 4, run_io_buffer, run_io_buffer_bytes);
        w += 0x80000000u;
        raidfile_write(out->pointer.file, at, &w, 4, run_io_buffer, run_io_buffer_bytes);
    }
    // Popped at every status level, as in the other modes.
    status_pop();
    if (status >= 1) {
        timer_phase_print();
        timer_print_labeled(label, t0);
    }
}

} // namespace

void sqrtn_advswap(Heap* heap, uint32_t n, SwapFloat* out, uint64_t precision_words, uint32_t k,
                   int32_t status_level) {
    run(heap, n, n, false, out, precision_words, k, status_level, L"Square Root");
}

void golden_advswap(Heap* heap, SwapFloat* out, uint64_t precision_words, uint32_t k,
                    int32_t status_level) {
    run(heap, 20, 5, true, out, precision_words, k, status_level, L"Golden Ratio");
}

void sqrtn_advswap_entry(ComputeSettings* s) {
    SwapFloat r;
    sqrtn_advswap(s->heap, s->parameter, &r, s->precision_words, s->thread_exponent,
                  int32_t(s->status_level));
    uint32_t top = swapnum_read_word_advswap(&r, 0);
    constant_write_advswap(s, &r, sqrtn_integer_digits(top, 16), sqrtn_integer_digits(top, 10), 0);
}

void golden_advswap_entry(ComputeSettings* s) {
    SwapFloat r;
    golden_advswap(s->heap, &r, s->precision_words, s->thread_exponent, int32_t(s->status_level));
    constant_write_advswap(s, &r, 1, 1, 0);
}
