// The in-place recombination of a negacyclic convolution: element i holds
// 2^k theta^i times coefficient i, theta = 2^(N / 2^k) (theta^(2^k) = -1), and
// the coefficients may be negative. Each is unweighted and scaled,
//
//   element_i sqrt2^-(2k + i (2N / 2^k)) = element_i 2^-k theta^-i,
//
// read as a signed number (a ring value v is v when its words n-1 and n are
// zero, else v - (2^N + 1)) and added p words apart into P = p 2^k words;
// the carry out of word P - 1 has weight B^P = -1 and comes back negated at
// word 0. The result is the product modulo B^P + 1 in normal form (word P is
// 0, or 1 with every other word 0).
//
// A correct coefficient's magnitude is below 2^(32(n-1)): its word n-1 equals
// its sign word. Any other word n-1 (at positions 1 .. 2^k - 1) proves the
// product wrong.
#include <cstring>

#include "multiply/hntt/fnt_internal.h"

namespace {

[[noreturn]] void overflow(const wchar_t* what) {
    fatal_assertion(L"Impossible Functional Result: ", L"Hybrid Number-Theoretic Transform", what);
}

// v - (2^N + 1) for a value read as negative: 1 is borrowed through the
// words and the top word becomes all ones.
void make_negative(uint32_t* x, uint64_t n) {
    for (uint64_t i = 0; i < n; i++)
        if (x[i]-- != 0) break;
    x[n] = 0xFFFFFFFFu;
}

void read_signed(uint32_t* x, uint64_t n) {
    if (x[n] != 0 || x[n - 1] != 0) make_negative(x, n);
}

} // namespace

void hntt_add_signed_words(uint32_t* dst, uint64_t top, const uint32_t* src, uint64_t count) {
    uint64_t acc = 0;
    for (uint64_t i = 0; i < count; i++) {
        acc += (uint64_t)dst[i] + src[i];
        dst[i] = (uint32_t)acc;
        acc >>= 32;
    }
    if (src[count] != 0) {
        // Negative: the sign extension is all ones up to the top word, which
        // a carry out of the low part cancels.
        if (acc == 0)
            for (uint64_t i = count; i <= top; i++)
                if (dst[i]-- != 0) break;
        if ((int32_t)dst[top] == -2) overflow(L"negative Overflow");
    } else if (acc) {
        for (uint64_t i = count; i <= top; i++)
            if (++dst[i] != 0) break;
    }
}

void hntt_negate_signed_words(uint32_t* words, uint64_t top) {
    for (uint64_t i = 0; i <= top; i++)
        words[i] = ~words[i];
    for (uint64_t i = 0; i <= top; i++)
        if (++words[i] != 0) break;
    if (words[top] == 1) overflow(L"Positive Overflow");
}

uint32_t hntt_recombine_negacyclic_in_place(uint32_t* buffer, uint64_t n, uint64_t S, uint32_t k,
                                            uint64_t p, uint32_t* scratch) {
    const uint64_t N = 32 * n, P = p << k, step = N >> (k - 1), count = 1ull << k;
    uint32_t* prev = scratch;
    uint32_t* cur = scratch + n + 1;
    fnt_mul_pow2(buffer, n, 2 * (uint64_t)k, prev);
    read_signed(prev, n);
    std::memmove(buffer, prev, 4 * p);
    for (uint64_t i = 1; i < count; i++) {
        fnt_mul_pow2(buffer + i * S, n, 2 * (uint64_t)k + i * step, cur);
        if (cur[n - 1] != 0 && cur[n - 1] != 0xFFFFFFFFu) return 1;
        read_signed(cur, n);
        hntt_add_signed_words(cur, n, prev + p, n - p);
        if (cur[n] == 1) overflow(L"Positive Overflow");
        std::memmove(buffer + i * p, cur, 4 * p);
        uint32_t* x = prev;
        prev = cur;
        cur = x;
    }
    // The carry part of the last coefficient (words p..n with its sign
    // word) has weight B^P = -1: negated and added at word 0.
    buffer[P] = 0;
    hntt_negate_signed_words(prev + p, n - p);
    hntt_add_signed_words(buffer, P, prev + p, n - p);
    if (buffer[P] == 0xFFFFFFFFu) {
        // -B^P + V = V + 1 (mod B^P + 1).
        buffer[P] = 0;
        for (uint64_t i = 0; i <= P; i++)
            if (++buffer[i] != 0) break;
    } else if (buffer[P] == 1) {
        // B^P + V = V - 1; V = 0 leaves B^P itself (-1): word P = 1.
        buffer[P] = 0;
        uint64_t i = 0;
        while (i < n && buffer[i] == 0)
            i++;
        if (i == n) {
            buffer[P] = 1;
        } else {
            for (uint64_t j = 0; j <= i; j++)
                buffer[j]--;
        }
    }
    return 0;
}

uint32_t hntt_recombine_negacyclic_in_place_checked(uint32_t* buffer, uint64_t n, uint64_t S,
                                                    uint32_t k, uint64_t p, uint32_t* scratch) {
    hntt_check_address_limit(S, k);
    return hntt_recombine_negacyclic_in_place(buffer, n, S, k, p, scratch);
}
