// The finish of a series constant whose value is a quotient of its sums:
//
//   x = (T + c0 Q) / (D Q)
//
// with T/Q the series (term 0 excluded), c0 its term 0 over any common
// factor and D the outer divisor. Zeta(3) (c0 = 77 and D = 64, or 12463 and
// 10368) and Catalan's Lupas series finish this way, in each memory mode.
// Everything runs at p + 2 words; products keep at most p + 5. One body for
// the three memory modes, over the record of where its numbers live.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "runtime/runtime.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

namespace {

void push_multiplying(uint64_t pw) {
    status_pop();
    status_push_text(L"Multiplying...  ", 'W', 0);
    status_push_number(series_status_digits(pw), 'Y', 1);
}

void finish_timing(const wchar_t* label, int64_t t0) {
    status_pop();
    status_pop();
    timer_phase_print();
    timer_print_labeled(label, t0);
}

// The finish in the pool: Ram Only compacts it around the reciprocal, Basic
// Swap (PARK) keeps T and Q in swap around the swap reciprocal and parks Q
// again before the product.
template <bool PARK> struct InPool {
    typedef BigFloat Number;

    static void sum(const SeriesDescriptor* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                    int32_t levels, int32_t status_level) {
        if (PARK)
            series_sum_swap(s, heap, T, Q, pw, levels, status_level);
        else
            series_sum_ram(s, heap, T, Q, pw, levels, status_level);
    }
    // out = T + c0 Q with c0 Q from a one-word number; T is taken over.
    static void add_multiple(Heap* heap, BigFloat* T, const BigFloat* Q, uint32_t c0,
                             BigFloat* out, uint64_t pw, uint32_t k) {
        BigFloat C;
        bigfloat_set_u32(heap, &C, c0);
        bigfloat_multiply_in_place(heap, &C, Q, pw, k);
        bigfloat_add_in_place(heap, T, &C, pw);
        bigfloat_release(&C);
        *out = *T;
    }
    static void scale(Heap* heap, BigFloat* Q, uint32_t divisor, uint64_t pw) {
        bigfloat_mul_u32_in_place(heap, Q, divisor, pw);
    }
    static void reciprocal(Heap* heap, BigFloat* out, BigFloat* Q, uint64_t pw, uint32_t k,
                           int32_t status_level) {
        if (PARK) {
            bigfloat_move_to_swap(out);
            bigfloat_move_to_swap(Q);
            swapnum_reciprocal_swap(heap, Q, pw, (int32_t)k, status_level);
        } else {
            bigfloat_reciprocal_in_place(heap, Q, pw, k, status_level);
            bigfloat_compact2(out, Q);
        }
    }
    // out = out Q; Q is released.
    static void multiply(Heap* heap, BigFloat* out, BigFloat* Q, uint64_t pw, uint32_t k, int32_t) {
        if (PARK) bigfloat_move_to_swap(Q);
        bigfloat_multiply_in_place(heap, out, Q, pw, k);
        bigfloat_release(Q);
        bigfloat_compact1(out);
    }
};

// Swap numbers throughout: T + c0 Q is a signed sum of the two magnitudes
// into a new number.
struct InSwapFiles {
    typedef SwapFloat Number;

    static constexpr auto sum = series_sum_advswap;
    static void add_multiple(Heap* heap, SwapFloat* T, const SwapFloat* Q, uint32_t c0,
                             SwapFloat* out, uint64_t pw, uint32_t) {
        SwapFloat V;
        swapnum_mul_u32_advswap(heap, Q, c0, &V);
        series_signed_sum_advswap(heap, &V, T, out, pw);
    }
    static void scale(Heap* heap, SwapFloat* Q, uint32_t divisor, uint64_t) {
        swapnum_mul_u32_inplace_advswap(heap, Q, divisor);
    }
    static void reciprocal(Heap* heap, SwapFloat*, SwapFloat* Q, uint64_t pw, uint32_t k,
                           int32_t status_level) {
        swapnum_reciprocal_advswap(heap, Q, pw, (int32_t)k, status_level);
    }
    static void multiply(Heap* heap, SwapFloat* out, SwapFloat* Q, uint64_t pw, uint32_t k,
                         int32_t status_level) {
        swapnum_mul_inplace_advswap(heap, out, Q, pw, (int32_t)k, status_level);
        swapnum_release_advswap(Q);
    }
};

template <class M>
void quotient(const SeriesDescriptor* s, Heap* heap, typename M::Number* out, uint64_t p,
              uint32_t k, int32_t status_level, uint32_t c0, uint32_t divisor,
              const wchar_t* label) {
    uint64_t pw = p + 2;
    bool show = status_level >= 1;
    if (show) timer_phase_start();
    int64_t t0 = timer_now();

    typename M::Number T, Q;
    M::sum(s, heap, &T, &Q, pw, k > 0 ? (int32_t)k + 1 : 0, status_level);
    if (show) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    M::add_multiple(heap, &T, &Q, c0, out, pw, k);
    M::scale(heap, &Q, divisor, pw);

    if (show) status_push_text(L"Iterating: ", 'W', 0);
    M::reciprocal(heap, out, &Q, pw, k, status_level);
    if (show) push_multiplying(pw);
    M::multiply(heap, out, &Q, pw, k, status_level);
    if (show) finish_timing(label, t0);
}

} // namespace

void series_quotient_ram(const SeriesDescriptor* s, Heap* heap, BigFloat* out, uint64_t p,
                         uint32_t k, int32_t status_level, uint32_t c0, uint32_t divisor,
                         const wchar_t* label) {
    quotient<InPool<false>>(s, heap, out, p, k, status_level, c0, divisor, label);
}

void series_quotient_swap(const SeriesDescriptor* s, Heap* heap, BigFloat* out, uint64_t p,
                          uint32_t k, int32_t status_level, uint32_t c0, uint32_t divisor,
                          const wchar_t* label) {
    quotient<InPool<true>>(s, heap, out, p, k, status_level, c0, divisor, label);
}

void series_quotient_advswap(const SeriesDescriptor* s, Heap* heap, SwapFloat* out, uint64_t p,
                             uint32_t k, int32_t status_level, uint32_t c0, uint32_t divisor,
                             const wchar_t* label) {
    quotient<InSwapFiles>(s, heap, out, p, k, status_level, c0, divisor, label);
}
