// The series part of every Euler-Mascheroni run: out = A/B, less Cn/B^2 when
// the refinement is asked for and the precision needs it.
//
//   A/B     = V / (D (D^2 + T))                         at p
//   Cn/B^2  = (Tc + Qc) D^4 / (2^(a+2) Qc (D^2 + T)^2)   at pc = p - E
//
// Cn/B^2 is about e^(-4n), E = 4n log2(e) / 32 words below 1, so it needs
// only pc words, and none once pc is 3 words or less. In Basic Swap mode every
// number that is not an operand of the next operation waits in swap; the
// operations read back what they need, so the words are the Ram Only ones.
#include "constants/euler/euler_internal.h"
#include "swapnum/swapnum.h"

void euler_quotient(Heap* heap, uint32_t a, BigFloat* out, uint64_t p, uint32_t k, uint32_t threads,
                    bool refine, bool show, int32_t status_level, bool swap) {
    auto park = [swap](std::initializer_list<BigFloat*> list) {
        if (swap)
            for (BigFloat* x : list)
                bigfloat_move_to_swap(x);
    };
    auto reciprocal = [heap, threads, swap](BigFloat* x, uint64_t q) {
        if (swap)
            swapnum_reciprocal_swap(heap, x, q, (int32_t)threads, 0);
        else
            bigfloat_reciprocal_in_place(heap, x, q, threads, 0);
    };
    BigFloat D, T, S;
    euler_series_ab(heap, &D, &T, out, p, a, k, status_level, swap);
    park({&D, &T, out});
    if (show) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    bigfloat_square(heap, &D, &S, p, threads);
    park({&D});
    bigfloat_add_in_place(heap, &T, &S, p);
    if (!refine) bigfloat_release(&S);
    park({&T, &S});
    bigfloat_multiply_in_place(heap, &D, &T, p, threads);
    if (!refine) bigfloat_release(&T);
    park({&T});
    reciprocal(&D, p);
    park({&D});
    bigfloat_multiply_in_place(heap, out, &D, p, threads);
    bigfloat_release(&D);
    park({out});
    if (show) timer_phase_print();
    if (!refine) return;

    uint64_t E = euler_refinement_words(a);
    if (p <= E + 3) {
        if (show) console_print(L"Series C not needed\n\n");
        bigfloat_release(&S);
        bigfloat_release(&T);
        return;
    }
    uint64_t pc = p - E;
    if (show) timer_phase_start();
    BigFloat Tc, Qc;
    if (swap)
        euler_series_c_swap_entry(heap, &Tc, &Qc, pc, a, (int32_t)k, status_level);
    else
        euler_series_c_ram_entry(heap, &Tc, &Qc, pc, a, (int32_t)k, status_level);
    if (show) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    bigfloat_add_in_place(heap, &Tc, &Qc, pc);
    bigfloat_shift_bits(heap, &Qc, (int64_t)a + 2);
    park({&Tc, &Qc});
    bigfloat_square_in_place(heap, &S, pc, threads);
    park({&S});
    bigfloat_multiply_in_place(heap, &Tc, &S, pc, threads);
    bigfloat_release(&S);
    park({&Tc});
    bigfloat_square_in_place(heap, &T, pc, threads);
    park({&T});
    bigfloat_multiply_in_place(heap, &Qc, &T, pc, threads);
    bigfloat_release(&T);
    park({&Qc});
    reciprocal(&Qc, pc);
    park({&Qc});
    bigfloat_multiply_in_place(heap, &Tc, &Qc, pc, threads);
    bigfloat_release(&Qc);
    bigfloat_sub_in_place(heap, out, &Tc, p);
    bigfloat_release(&Tc);
    park({out});
    if (show) timer_phase_print();
}
