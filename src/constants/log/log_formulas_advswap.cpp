// The Machin-like formulas of Log(2) and Log(10) in Advanced Swap mode: every
// term a swap number, scaled in place by its coefficient (a word product
// streamed through the pool, no precision cut) and added to or subtracted
// from the partial sum at p + 2 words; each combination writes a new number
// and deletes the files of the old sum and of the term.
#include "constants/log/log_internal.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

namespace {

void log_compute_advswap(const LogFormula* f, Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                         int32_t status) {
    uint64_t pw = p + 2;
    int64_t start = timer_now();
    arccoth_advswap(heap, f->terms[0].n, out, pw, k, status);
    swapnum_mul_u32_inplace_advswap(heap, out, f->terms[0].c);
    for (uint32_t i = 1; i < f->count; i++) {
        const LogTerm* term = &f->terms[i];
        SwapFloat t;
        arccoth_advswap(heap, term->n, &t, pw, k, status);
        swapnum_mul_u32_inplace_advswap(heap, &t, term->c);
        if (term->subtract)
            swapnum_sub_advswap(heap, out, &t, pw);
        else
            swapnum_add_advswap(heap, out, &t, pw);
        swapnum_release_advswap(&t);
    }
    if (status > 0) timer_print_labeled(f->label, start);
}

} // namespace

void log_log2_machin1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                      int32_t status_level) {
    log_compute_advswap(&LOG2_MACHIN1, heap, out, p, k, status_level);
}

void log_log2_machin2_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                      int32_t status_level) {
    log_compute_advswap(&LOG2_MACHIN2, heap, out, p, k, status_level);
}

void log_log10_machin1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                       int32_t status_level) {
    log_compute_advswap(&LOG10_MACHIN1, heap, out, p, k, status_level);
}

void log_log10_machin2_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                       int32_t status_level) {
    log_compute_advswap(&LOG10_MACHIN2, heap, out, p, k, status_level);
}
