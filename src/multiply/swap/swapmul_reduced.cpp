// Reduced-memory route. The product: both operands, each zero-padded to
// h = p 2^(k-1) words, in one area of 5T/4 words, multiplied in place there
// (the transform is sized for twice the longer operand, so each fits h):
//
//   [0, h)  A     [T/4, T/4 + h)  B     ->     [T/2, T/2 + 2h)  A B
//
// The square: one transform of T words and a word buffer of len + 16 words;
// a kept square longer than the buffer is recombined inside the transform.
#include <cstring>

#include "multiply/swap/swapmul_plan.h"

namespace {

[[noreturn]] void size_exceeded() {
    fatal_error(L"Maximum supported multiplication size has been exceeded.");
}

// L words less the zero words at their top.
uint64_t top_length(const uint32_t* words, uint64_t L) {
    while (L > 0 && words[L - 1] == 0)
        L--;
    return L;
}

} // namespace

void swapmul_zero_words(uint32_t* words, intptr_t count) {
    if (count > 0) std::memset(words, 0, 4 * (size_t)count);
}

int64_t swapmul_multiply_reduced_memory(Heap* heap, SwapPointer* a, uint64_t la, SwapPointer* b,
                                        uint64_t lb, SwapPointer out, uint64_t* out_len,
                                        uint64_t cut, const FftTwiddleTables* twiddles,
                                        void* staging, uint64_t staging_bytes,
                                        uint32_t thread_levels) {
    swapmul_trim_product(a, &la, b, &lb, &cut);
    uint32_t k, m;
    if (hntt_params_multiply(2 * (la > lb ? la : lb), &k, &m) != 0) size_exceeded();
    const uint64_t n = ((uint64_t)m << k) >> 7, p = (((uint64_t)m << k) >> 8) - 1;
    const uint64_t T = (n + 1) << k, h = p << (k - 1);
    uint32_t* area = heap_alloc_words(heap, 5 * (T / 4));
    raidfile_read(a->file, a->offset, area, 4 * la, staging, staging_bytes);
    swapmul_zero_words(area + la, (intptr_t)(h - la));
    raidfile_read(b->file, b->offset, area + T / 4, 4 * lb, staging, staging_bytes);
    swapmul_zero_words(area + T / 4 + lb, (intptr_t)(h - lb));
    int64_t r =
        hntt_multiply_in_place(heap, area, k, m, twiddles, thread_levels < k ? thread_levels : k);
    const uint64_t L = la + lb - cut;
    const uint32_t* kept = area + T / 2 + cut;
    raidfile_write(out.file, out.offset, kept, 4 * L, staging, staging_bytes);
    *out_len = top_length(kept, L);
    heap_free(area);
    return r;
}

int64_t swapmul_square_reduced_memory(Heap* heap, SwapPointer* a, uint64_t len, SwapPointer out,
                                      uint64_t* out_len, uint64_t cut,
                                      const FftTwiddleTables* twiddles, void* staging,
                                      uint64_t staging_bytes, uint32_t thread_levels) {
    swapmul_trim_square(a, &len, &cut);
    uint32_t k, m;
    if (hntt_params_square(2 * len, &k, &m) != 0) size_exceeded();
    const uint32_t t = hntt_pointwise_thread_levels(k, thread_levels);
    const uint64_t n = ((uint64_t)m << k) >> 7, p = (((uint64_t)m << k) >> 8) - 1;
    FntProductPlan plan;
    mulsize_element_plan_sqr(&plan, twiddles, n);
    uint32_t* transform = heap_alloc_words(heap, (n + 1) << k);
    uint32_t* words = heap_alloc_words(heap, len + 16);
    void* element_scratch = heap_alloc(heap, hntt_pointwise_scratch_bytes(n, t), 16);
    uint32_t* scratch = heap_alloc_words(heap, (2 * n + 2) << t);
    auto release = [&] {
        heap_free(transform);
        heap_free(words);
        heap_free(element_scratch);
        heap_free(scratch);
    };

    raidfile_read(a->file, a->offset, words, 4 * len, staging, staging_bytes);
    hntt_forward_mt(words, len, p, transform, n, n + 1, k, scratch, t);
    fnt_pointwise_square_mt(transform, n, n + 1, k, element_scratch, &plan, t);
    if (hntt_fault_hook) hntt_fault_hook(transform, n, k);
    const uint64_t L = 2 * len - cut;
    const uint32_t* kept;
    if (L <= len + 16) {
        if (hntt_inverse_recombine(words, 2 * len, cut, p, transform, n, n + 1, k, scratch, t)) {
            release();
            return HNTT_PRODUCT_FAILED;
        }
        kept = words;
    } else {
        hntt_inverse_in_place(transform, n, n + 1, k, scratch, t);
        if (hntt_recombine_in_place_checked(transform, n, n + 1, k, transform, 2 * len, p,
                                            scratch)) {
            release();
            return HNTT_PRODUCT_FAILED;
        }
        kept = transform + cut;
    }
    raidfile_write(out.file, out.offset, kept, 4 * L, staging, staging_bytes);
    *out_len = top_length(kept, L);
    release();
    return 0;
}
