// The Machin-like formulas of Log(2) and Log(10) in Ram Only mode: each term
// c ArcCoth(n) evaluated in increasing n at p + 2 words, scaled by its
// coefficient and added to or subtracted from the partial sum, which is moved
// down the pool after every term so each evaluation starts with the free
// space in one piece above it.
#include "constants/log/log_internal.h"

const LogFormula LOG2_MACHIN1 = {L"Log(2)", 3, {{18, 26, 0}, {2, 4801, 1}, {8, 8749, 0}}, false};
const LogFormula LOG2_MACHIN2 = {
    L"Log(2)", 4, {{144, 251, 0}, {54, 449, 0}, {38, 4801, 1}, {62, 8749, 0}}, false};
const LogFormula LOG10_MACHIN1 = {
    L"Log(10)", 4, {{478, 251, 0}, {180, 449, 0}, {126, 4801, 1}, {206, 8749, 0}}, false};
const LogFormula LOG10_MACHIN2 = {
    L"Log(10)", 4, {{239, 99, 0}, {59, 449, 1}, {113, 4801, 0}, {33, 8749, 1}}, true};

namespace {

void log_compute_ram(const LogFormula* f, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                     int32_t status) {
    uint64_t pw = p + 2;
    if (f->leading_break && status > 0) console_print(L"\n");
    int64_t start = timer_now();
    arccoth_ram(heap, f->terms[0].n, out, pw, k, status);
    bigfloat_mul_u32_in_place(heap, out, f->terms[0].c, pw);
    bigfloat_compact1(out);
    for (uint32_t i = 1; i < f->count; i++) {
        const LogTerm* term = &f->terms[i];
        BigFloat t;
        arccoth_ram(heap, term->n, &t, pw, k, status);
        bigfloat_mul_u32_in_place(heap, &t, term->c, pw);
        if (term->subtract)
            bigfloat_sub_in_place(heap, out, &t, pw);
        else
            bigfloat_add_in_place(heap, out, &t, pw);
        bigfloat_release(&t);
        bigfloat_compact1(out);
    }
    if (status > 0) timer_print_labeled(f->label, start);
}

} // namespace

void log_log2_machin1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                  int32_t status_level) {
    log_compute_ram(&LOG2_MACHIN1, heap, out, p, k, status_level);
}

void log_log2_machin2_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                  int32_t status_level) {
    log_compute_ram(&LOG2_MACHIN2, heap, out, p, k, status_level);
}

void log_log10_machin1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level) {
    log_compute_ram(&LOG10_MACHIN1, heap, out, p, k, status_level);
}

void log_log10_machin2_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level) {
    log_compute_ram(&LOG10_MACHIN2, heap, out, p, k, status_level);
}
