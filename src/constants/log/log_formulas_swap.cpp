// The Machin-like formulas of Log(2) and Log(10) in Basic Swap mode: the
// terms in increasing n at p + 2 words as in Ram Only, the partial sum moved
// to swap after every term but the last, so that each ArcCoth evaluation has
// the pool to itself. The last combination leaves the result in RAM.
#include "constants/log/log_internal.h"

namespace {

void log_compute_swap(const LogFormula* f, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                      int32_t status) {
    uint64_t pw = p + 2;
    int64_t start = timer_now();
    arccoth_swap(heap, f->terms[0].n, out, pw, k, status);
    bigfloat_mul_u32_in_place(heap, out, f->terms[0].c, pw);
    bigfloat_move_to_swap(out);
    for (uint32_t i = 1; i < f->count; i++) {
        const LogTerm* term = &f->terms[i];
        BigFloat t;
        arccoth_swap(heap, term->n, &t, pw, k, status);
        bigfloat_mul_u32_in_place(heap, &t, term->c, pw);
        // The sum reads the partial sum back from swap into a new block.
        if (term->subtract)
            bigfloat_sub_in_place(heap, out, &t, pw);
        else
            bigfloat_add_in_place(heap, out, &t, pw);
        bigfloat_release(&t);
        if (i + 1 < f->count) bigfloat_move_to_swap(out);
    }
    if (status > 0) timer_print_labeled(f->label, start);
}

} // namespace

void log_log2_machin1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level) {
    log_compute_swap(&LOG2_MACHIN1, heap, out, p, k, status_level);
}

void log_log2_machin2_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level) {
    log_compute_swap(&LOG2_MACHIN2, heap, out, p, k, status_level);
}

void log_log10_machin1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                    int32_t status_level) {
    log_compute_swap(&LOG10_MACHIN1, heap, out, p, k, status_level);
}

void log_log10_machin2_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                    int32_t status_level) {
    log_compute_swap(&LOG10_MACHIN2, heap, out, p, k, status_level);
}
