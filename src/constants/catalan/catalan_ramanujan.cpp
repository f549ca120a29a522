// Catalan's constant by Ramanujan's formula, in Ram Only and Basic Swap mode:
//
//   G = (pi/8) ln(2 + sqrt 3) + (3/8) sum_{n>=0} (n!)^2 / ((2n)! (2n+1)^2)
//
// The series gives T, Q, B with T/(Q B) = 2 sum_{n>=2} ..., so its half is
// (9 T + 19 Q B) / (48 Q B). The log term: s = (2 + sqrt 3)^(2^c) with c
// squarings until s spans p/2 words, then ln s = pi s / (2 AGM(s, 4)) to
// the working precision and
//
//   (pi/8) ln(2 + sqrt 3) = pi^2 s / (2^(c+4) AGM(s, 4)).
//
// Everything runs at p = w + 2 words. Basic Swap keeps every large number in
// swap between the products that use it and takes the Basic Swap series, Pi,
// reciprocals, inverse square roots and AGM; Ram Only compacts the pool
// instead. Both give the same words.
#include "constants/catalan/catalan_internal.h"
#include "constants/pi/pi.h"
#include "runtime/runtime.h"
#include "swapnum/swapnum.h"

namespace {

void push_multiplying(uint64_t p) {
    status_push_text(L"Multiplying...  ", 'W', 0);
    status_push_number(series_status_digits(p), 'Y', 1);
}

void push_phase(const wchar_t* text) {
    status_pop();
    status_clear_line();
    status_push_text(text, 'W', 1);
}

} // namespace

uint32_t catalan_series_thread_levels(uint32_t k, uint32_t limit) {
    if (k == 0) return 0;
    return k < limit ? 2 * k : k + limit;
}

static void compute(Heap* heap, BigFloat* out, uint64_t w, uint32_t k, int32_t status_level,
                    bool swap) {
    const uint64_t p = w + 2;
    const bool show = status_level >= 1;
    if (show) timer_phase_start();
    int64_t t0 = timer_now();
    auto to_swap = [swap](BigFloat* x) {
        if (swap) bigfloat_move_to_swap(x);
    };
    // x = 1/x, left in RAM.
    auto reciprocal = [&](BigFloat* x) {
        if (swap)
            swapnum_reciprocal_swap(heap, x, p, (int32_t)k, status_level);
        else
            bigfloat_reciprocal_in_place(heap, x, p, k, status_level);
    };

    // The series half: T = 19/48 + (3/16) T0/(Q0 B0).
    BigFloat Q, B, x;
    const uint32_t levels = catalan_series_thread_levels(k, 1);
    if (swap) {
        catalan_ramanujan_series_swap(heap, out, &Q, &B, p, levels, status_level);
        to_swap(out);
        to_swap(&Q);
        to_swap(&B);
    } else {
        catalan_ramanujan_series_ram(heap, out, &Q, &B, p, levels, status_level);
    }
    if (show) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    bigfloat_multiply_in_place(heap, &Q, &B, p, k);
    bigfloat_release(&B);
    bigfloat_mul_u32_in_place(heap, out, 9, p);
    bigfloat_set_u32(heap, &x, 19);
    bigfloat_multiply_in_place(heap, &x, &Q, p, k);
    bigfloat_add_in_place(heap, out, &x, p);
    bigfloat_release(&x);
    bigfloat_mul_u32_in_place(heap, &Q, 48, p);
    if (show) status_push_text(L"Iterating: ", 'W', 0);
    to_swap(out);
    to_swap(&Q);
    reciprocal(&Q);
    bigfloat_compact1(&Q);
    if (show) {
        status_pop();
        push_multiplying(p);
    }
    to_swap(&Q);
    bigfloat_multiply_in_place(heap, out, &Q, p, k);
    bigfloat_release(&Q);
    bigfloat_compact1(out);
    to_swap(out);
    if (show) {
        status_pop();
        status_pop();
        timer_phase_print();
        console_print(L"\n");
    }

    // Pi.
    int64_t t1 = timer_now();
    if (show) console_print(L"Computing: Pi\n\n");
    BigFloat pi;
    if (swap)
        pi_chudnovsky_swap(heap, &pi, p, k, status_level);
    else
        pi_chudnovsky_ram(heap, &pi, p, k, status_level);
    bigfloat_compact1(&pi);
    to_swap(&pi);
    if (show) console_print(L"\n");

    // s = 2 + sqrt 3 = 2 + 3 / sqrt 3.
    if (show) {
        console_print(L"Computing: 2 + sqrt(3)\n");
        timer_phase_start();
        status_push_text(L"Iterating: ", 'W', 0);
    }
    BigFloat s, r;
    bigfloat_set_u32(heap, &s, 2);
    if (swap)
        bigfloat_invsqrt_u32(heap, 3, &r, p, k, status_level);
    else
        bigfloat_invsqrt_u32_core(heap, 3, &r, p, k, status_level);
    bigfloat_mul_u32_in_place(heap, &r, 3, p);
    bigfloat_add_in_place(heap, &s, &r, p);
    bigfloat_release(&r);
    bigfloat_compact1(&s);
    if (show) {
        status_pop();
        timer_phase_print();
    }

    // The log term.
    if (show) {
        console_print(L"Computing: Log-Term\n");
        timer_phase_start();
        status_push_text(L"Scaling...  ", 'W', 0);
    }
    uint64_t c = 0;
    while ((int64_t)p - 2 * (s.exponent + (int64_t)s.mantissa.length) > 0) {
        if (show)
            status_push_number(
                series_status_digits((uint64_t)(s.exponent + (int64_t)s.mantissa.length)), 'Y', 1);
        to_swap(&s);
        bigfloat_square_in_place(heap, &s, p, k);
        if (show) status_pop();
        c++;
    }
    if (show) push_phase(L"Finish Scaling...  ");
    to_swap(&s);
    bigfloat_square_in_place(heap, &pi, p, k);
    to_swap(&pi);
    bigfloat_multiply_in_place(heap, &pi, &s, p, k);
    to_swap(&pi);
    bigfloat_set_u32(heap, &x, 4);
    if (show) push_phase(L"AGM Iteration:  ");
    if (swap)
        catalan_agm_log_swap(heap, &s, &x, p, k, status_level);
    else
        catalan_agm_log_ram(heap, &s, &x, p, k, status_level);
    bigfloat_release(&x);
    if (show) push_phase(L"Iterating: ");
    reciprocal(&s);
    if (show) {
        status_pop();
        push_multiplying(p);
    }
    to_swap(&s);
    to_swap(&pi);
    bigfloat_multiply_in_place(heap, &s, &pi, p, k);
    bigfloat_release(&pi);
    bigfloat_shift_bits(heap, &s, -(int64_t)(c + 4));
    if (show) {
        status_pop();
        status_pop();
        timer_phase_print();
        timer_print_labeled(L"Pi & Log-Term", t1);
    }

    bigfloat_add_in_place(heap, out, &s, p);
    bigfloat_release(&s);
    if (show) timer_print_labeled(L"Catalan's Constant", t0);
}

void catalan_ramanujan_compute_ram(Heap* heap, BigFloat* out, uint64_t w, uint32_t k,
                                   int32_t status_level) {
    compute(heap, out, w, k, status_level, false);
}

void catalan_ramanujan_compute_swap(Heap* heap, BigFloat* out, uint64_t w, uint32_t k,
                                    int32_t status_level) {
    compute(heap, out, w, k, status_level, true);
}
