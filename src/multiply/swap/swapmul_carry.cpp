// Recombination of the out-of-core product: the coefficient of element i
// (below 2^(32(n-1)) when the product is right) lies at product word i P and
// overlaps the next n - P - 1 words. Within a row the elements come in
// ascending order, so one accumulator of n - P words per row carries the
// overlap from each element to the next; what the row's last element sends
// past the row is added to the stored product at the end, with its carry.
#include "multiply/swap/swapmul_plan.h"

int swapmul_recombine_element(const RecombineContext* context, uint32_t* dst,
                              const uint32_t* element, uint32_t* accumulator, uint64_t i,
                              uint32_t* work) {
    const uint64_t n = context->n, P = context->P, cut = context->cut;
    const uint64_t pos = i * P;
    if (pos >= context->L) return 0;
    if (cut > pos + P + n) return 0;
    if (cut > pos + n) {
        // The last element wholly below the kept words: the row's next
        // elements start from a clean accumulator.
        for (uint64_t j = 0; j < n - P; j++)
            accumulator[j] = 0;
        return 0;
    }
    fnt_mul_pow2(element, n, 2 * (uint64_t)context->k, work);
    if (work[n - 1] != 0 || work[n] != 0) return 1;
    uint64_t c = 0;
    for (uint64_t j = 0; j < P; j++) {
        c += (uint64_t)work[j] + accumulator[j];
        dst[j] = (uint32_t)c;
        c >>= 32;
    }
    for (uint64_t j = 0; j < n - 2 * P; j++) {
        c += (uint64_t)work[P + j] + accumulator[P + j];
        accumulator[j] = (uint32_t)c;
        c >>= 32;
    }
    for (uint64_t j = 0; j < P; j++) {
        c += work[n - P + j];
        accumulator[n - 2 * P + j] = (uint32_t)c;
        c >>= 32;
    }
    return 0;
}

namespace {

// Adds 1 at the first of count words and on while words wrap to 0; returns
// how many words changed and whether the carry ran out of them.
uint64_t add_one(uint32_t* words, uint64_t count, bool* carried) {
    for (uint64_t j = 0; j < count; j++) {
        if (++words[j] != 0) {
            *carried = false;
            return j + 1;
        }
    }
    *carried = true;
    return count;
}

} // namespace

void swapmul_add_words_ripple(const SwapPointer* at, uint64_t u, const uint32_t* source, uint64_t v,
                              uint32_t* scratch, uint64_t w, void* staging,
                              uint64_t staging_bytes) {
    RaidFile* file = at->file;
    uint64_t offset = at->offset;
    raidfile_read(file, offset, scratch, 4 * v, staging, staging_bytes);
    uint64_t c = 0;
    for (uint64_t j = 0; j < v; j++) {
        c += (uint64_t)scratch[j] + source[j];
        scratch[j] = (uint32_t)c;
        c >>= 32;
    }
    raidfile_write(file, offset, scratch, 4 * v, staging, staging_bytes);
    if (c == 0) return;
    uint64_t rest = u - v;
    offset += 4 * v;
    while (rest > 0) {
        uint64_t take = rest > w ? w : rest;
        raidfile_read(file, offset, scratch, 4 * take, staging, staging_bytes);
        bool carried;
        uint64_t changed = add_one(scratch, take, &carried);
        raidfile_write(file, offset, scratch, 4 * changed, staging, staging_bytes);
        if (!carried) return;
        rest -= take;
        offset += 4 * take;
    }
    // A carry past the last stored word is dropped.
}

void swapmul_add_row_carries(const RecombineContext* context, const uint32_t* carry, uint32_t a,
                             uint32_t* scratch, uint64_t scratch_words, void* staging,
                             uint64_t staging_bytes) {
    const uint64_t R = 1ull << a, n = context->n, P = context->P, L = context->L;
    const uint64_t cut = context->cut, row_words = (1ull << (context->k - a)) * P;
    for (uint64_t i = 1; i < R; i++) {
        const uint64_t t = i * row_words;
        uint64_t m = n - P;
        if (t >= L) break;
        if (cut >= t + m) continue;
        if (t + m > L) m = L - t;
        const uint32_t* acc = carry + (i - 1) * (n + 1);
        uint64_t from = t < cut ? cut : t;
        SwapPointer at = {context->product.file, context->product.offset + 4 * (from - cut)};
        swapmul_add_words_ripple(&at, L - from, acc + (from - t), m - (from - t), scratch,
                                 scratch_words, staging, staging_bytes);
    }
}
