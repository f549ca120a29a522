// The Machin-like formulas of Log(2) and Log(10) in each memory mode: each
// term c ArcCoth(n) evaluated in increasing n at p + 2 words, scaled by its
// coefficient and added to or subtracted from the partial sum. While each
// further ArcCoth value is evaluated the partial sum waits: Ram Only moves it
// down the pool after every term, so each evaluation starts with the free
// space in one piece above it; Basic Swap moves it to swap after every term
// but the last, so the result comes back in RAM; in Advanced Swap every
// combination writes a new swap number and deletes the files of the old sum
// and of the term.
#include "constants/log/log_modes.h"

const LogFormula LOG2_MACHIN1 = {L"Log(2)", 3, {{18, 26, 0}, {2, 4801, 1}, {8, 8749, 0}}, false};
const LogFormula LOG2_MACHIN2 = {
    L"Log(2)", 4, {{144, 251, 0}, {54, 449, 0}, {38, 4801, 1}, {62, 8749, 0}}, false};
const LogFormula LOG10_MACHIN1 = {
    L"Log(10)", 4, {{478, 251, 0}, {180, 449, 0}, {126, 4801, 1}, {206, 8749, 0}}, false};
const LogFormula LOG10_MACHIN2 = {
    L"Log(10)", 4, {{239, 99, 0}, {59, 449, 1}, {113, 4801, 0}, {33, 8749, 1}}, true};

namespace {

template <class M>
void log_compute(const LogFormula* f, Heap* heap, typename M::Number* out, uint64_t p, uint32_t k,
                 int32_t status) {
    uint64_t pw = p + 2;
    // The formula's opening line break belongs to its Ram Only form alone.
    if (M::MODE == MODE_RAM && f->leading_break && status > 0) console_print(L"\n");
    int64_t start = timer_now();
    M::arccoth(heap, f->terms[0].n, out, pw, k, status);
    log_scale(heap, out, f->terms[0].c, pw);
    M::compact(out);
    M::to_swap(out);
    for (uint32_t i = 1; i < f->count; i++) {
        const LogTerm* term = &f->terms[i];
        typename M::Number t;
        M::arccoth(heap, term->n, &t, pw, k, status);
        log_scale(heap, &t, term->c, pw);
        log_combine(heap, out, &t, term->subtract != 0, pw);
        M::release(&t);
        M::compact(out);
        // The last sum stays where it was made: Basic Swap returns it in RAM.
        if (i + 1 < f->count) M::to_swap(out);
    }
    if (status > 0) timer_print_labeled(f->label, start);
}

} // namespace

void log_log2_machin1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                  int32_t status_level) {
    log_compute<LogRam>(&LOG2_MACHIN1, heap, out, p, k, status_level);
}

void log_log2_machin2_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                  int32_t status_level) {
    log_compute<LogRam>(&LOG2_MACHIN2, heap, out, p, k, status_level);
}

void log_log10_machin1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level) {
    log_compute<LogRam>(&LOG10_MACHIN1, heap, out, p, k, status_level);
}

void log_log10_machin2_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level) {
    log_compute<LogRam>(&LOG10_MACHIN2, heap, out, p, k, status_level);
}

void log_log2_machin1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level) {
    log_compute<LogSwap>(&LOG2_MACHIN1, heap, out, p, k, status_level);
}

void log_log2_machin2_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level) {
    log_compute<LogSwap>(&LOG2_MACHIN2, heap, out, p, k, status_level);
}

void log_log10_machin1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                    int32_t status_level) {
    log_compute<LogSwap>(&LOG10_MACHIN1, heap, out, p, k, status_level);
}

void log_log10_machin2_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                    int32_t status_level) {
    log_compute<LogSwap>(&LOG10_MACHIN2, heap, out, p, k, status_level);
}

void log_log2_machin1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                      int32_t status_level) {
    log_compute<LogAdvswap>(&LOG2_MACHIN1, heap, out, p, k, status_level);
}

void log_log2_machin2_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                      int32_t status_level) {
    log_compute<LogAdvswap>(&LOG2_MACHIN2, heap, out, p, k, status_level);
}

void log_log10_machin1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                       int32_t status_level) {
    log_compute<LogAdvswap>(&LOG10_MACHIN1, heap, out, p, k, status_level);
}

void log_log10_machin2_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                       int32_t status_level) {
    log_compute<LogAdvswap>(&LOG10_MACHIN2, heap, out, p, k, status_level);
}
