// Products of operands of unequal lengths by t-word chunks of the longer one.
//
// Chunk i at c = i t gives a 2t-word block at out[c, c + 2t); neighbours
// overlap by t words. Counting down from the last chunk (which may be a tail
// of r < t words), every other block is written straight into out, so those
// blocks never overlap and need no scratch of their own; the blocks between
// them are formed in scratch[0, 2t) and added. The last block is always
// written straight, so every word above an added block exists when its carry
// runs.
#include "bignum/internal.h"

#include <cstring>

void words_ripple(uint32_t* out, int64_t carry) {
    for (uint64_t i = 0; carry != 0; i++) {
        int64_t v = (int64_t)out[i] + carry;
        out[i] = (uint32_t)v;
        carry = v >> 32;
    }
}

uint64_t words_normalized_length(const uint32_t* words, uint64_t len) {
    while (len > 0 && words[len - 1] == 0) len--;
    return len;
}

void chunked_multiply(const uint32_t* x, uint64_t lx, const uint32_t* y, uint64_t t,
                      uint32_t* out, uint32_t* scratch, BlockProduct block, TailProduct tail) {
    const uint64_t q = (lx + t - 1) / t;  // chunks, the last possibly partial
    const uint64_t r = lx - (q - 1) * t;  // words of the last chunk, 1..t
    // Straight blocks: indices q - 1, q - 3, ...
    for (uint64_t i = q; i >= 1 && i <= q; i -= 2) {
        uint64_t c = (i - 1) * t;
        if (i == q && r < t)
            tail(y, t, x + c, r, out + c, scratch);
        else
            block(x + c, y, t, out + c, scratch);
        if (i < 3) break;
    }
    // Added blocks: indices q - 2, q - 4, ...
    for (uint64_t i = q - 1; i >= 1 && i < q; i -= 2) {
        uint64_t c = (i - 1) * t;
        block(x + c, y, t, scratch, scratch + 2 * t);
        uint32_t carry;
        if (c == 0) {
            memcpy(out, scratch, t * sizeof(uint32_t));
            carry = words_add_in_place(out + t, scratch + t, t);
        } else {
            carry = words_add_in_place(out + c, scratch, 2 * t);
        }
        if (carry) words_ripple(out + c + 2 * t, carry);
        if (i < 3) break;
    }
}

void unbalanced_by_chunks(const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                          uint32_t* out, uint32_t* scratch, BlockProduct block, TailProduct tail) {
    if (la > lb)
        chunked_multiply(a, la, b, lb, out, scratch, block, tail);
    else
        chunked_multiply(b, lb, a, la, out, scratch, block, tail);
}
