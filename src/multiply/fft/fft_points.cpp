// Words <-> b-bit points. Point j is bits [j*b, (j+1)*b) of the number; a
// 64-bit accumulator holds at most 31 + 32 bits, so one word always fits.
#include <cstring>
#include <utility>

#include "multiply/fft/fft.h"

uint32_t* fft_words_to_points_16(uint32_t* points, const uint32_t* words, uint64_t n) {
    for (uint64_t i = 0; i < n; i++) {
        uint32_t w = words[i];
        points[2 * i] = w & 0xFFFF;
        points[2 * i + 1] = w >> 16;
    }
    return points + 2 * n;
}

// Whole groups first: lcm(32, B) bits are GW words and GP points, so every
// shift and mask inside a group is a compile-time constant and the group is
// straight-line code. The words left after the last whole group (fewer than
// GW) go through the accumulator loops, which start at a group boundary.
template <uint32_t B> struct Group {
    static constexpr uint32_t gcd(uint32_t a, uint32_t b) { return b ? gcd(b, a % b) : a; }
    static constexpr uint32_t BITS = 32 / gcd(32, B) * B;
    static constexpr uint32_t GW = BITS / 32;
    static constexpr uint32_t GP = BITS / B;
    static constexpr uint64_t MASK = (uint64_t(1) << B) - 1;
};

// Point J of a group: bits [J*B, J*B + B) of its GW words.
template <uint32_t B, uint32_t J> static inline uint32_t group_point(const uint32_t* w) {
    constexpr uint32_t bit = J * B, w0 = bit / 32, off = bit % 32;
    uint64_t v = w[w0];
    if constexpr (off + B > 32) v |= uint64_t(w[w0 + 1]) << 32;
    return uint32_t((v >> off) & Group<B>::MASK);
}

// Word I of a group: the points overlapping bits [32I, 32I + 32).
template <uint32_t B, uint32_t I> static inline uint32_t group_word(const uint32_t* p) {
    constexpr uint32_t bit = 32 * I, j0 = bit / B, off = bit % B;
    constexpr uint32_t K = (off + 32 + B - 1) / B;
    uint64_t acc = p[j0];
    [&]<uint32_t... k>(std::integer_sequence<uint32_t, k...>) {
        ((acc |= uint64_t(p[j0 + 1 + k]) << ((k + 1) * B)), ...);
    }
    (std::make_integer_sequence<uint32_t, K - 1>{});
    return uint32_t(acc >> off);
}

template <uint32_t B>
static uint64_t cut_words(uint32_t* points, const uint32_t* words, uint64_t n) {
    constexpr uint32_t GW = Group<B>::GW, GP = Group<B>::GP;
    uint64_t groups = n / GW, j = 0;
    for (uint64_t g = 0; g < groups; g++, words += GW, points += GP)
        [&]<uint32_t... J>(std::integer_sequence<uint32_t, J...>) {
            ((points[J] = group_point<B, J>(words)), ...);
        }
    (std::make_integer_sequence<uint32_t, GP>{});
    uint64_t acc = 0;
    uint32_t v = 0; // valid bits in acc, < B between words
    for (uint64_t i = groups * GW; i < n; i++, words++) {
        acc |= uint64_t(*words) << v;
        v += 32;
        while (v >= B) {
            points[j++] = uint32_t(acc & Group<B>::MASK);
            acc >>= B;
            v -= B;
        }
    }
    if (v > 0) points[j++] = uint32_t(acc);
    return groups * GP + j;
}

template <uint32_t B> static void join_points(const uint32_t* points, uint32_t* words, uint64_t m) {
    constexpr uint32_t GW = Group<B>::GW, GP = Group<B>::GP;
    // A group's words take exactly its GP points, so no point past those the
    // m words need is read.
    const uint64_t groups = m / GW;
    for (uint64_t g = 0; g < groups; g++, words += GW, points += GP)
        [&]<uint32_t... I>(std::integer_sequence<uint32_t, I...>) {
            ((words[I] = group_word<B, I>(points)), ...);
        }
    (std::make_integer_sequence<uint32_t, GW>{});
    uint64_t acc = 0;
    uint32_t p = 0; // bits held in acc, < 32 between words
    for (uint64_t i = groups * GW; i < m; i++) {
        while (p < 32) {
            acc |= uint64_t(*points++) << p;
            p += B;
        }
        *words++ = uint32_t(acc);
        acc >>= 32;
        p -= 32;
    }
}

#define TQ_FFT_WIDTHS(X)                                                                           \
    X(7) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(17) X(18) X(19) X(20) X(21) X(22)

void fft_words_to_points(uint32_t* points, uint64_t count, const uint32_t* words, uint64_t n,
                         uint32_t b) {
    uint64_t j = 0;
    if (b == 16) {
        j = fft_words_to_points_16(points, words, n) - points;
    } else if (b == 8) {
        for (uint64_t i = 0; i < n; i++) {
            uint32_t w = words[i];
            points[4 * i] = w & 0xFF;
            points[4 * i + 1] = (w >> 8) & 0xFF;
            points[4 * i + 2] = (w >> 16) & 0xFF;
            points[4 * i + 3] = w >> 24;
        }
        j = 4 * n;
    } else {
        switch (b) {
#define TQ_CASE(B)                                                                                 \
    case B:                                                                                        \
        j = cut_words<B>(points, words, n);                                                        \
        break;
            TQ_FFT_WIDTHS(TQ_CASE)
#undef TQ_CASE
        default:
            break;
        }
    }
    if (j < count) memset(points + j, 0, (count - j) * sizeof(uint32_t));
}

const uint32_t* fft_points_to_words_16(const uint32_t* points, uint32_t* words, uint64_t m) {
    for (uint64_t i = 0; i < m; i++)
        words[i] = points[2 * i] | (points[2 * i + 1] << 16);
    return points + 2 * m;
}

void fft_points_to_words(const uint32_t* points, uint64_t f, uint32_t* words, uint64_t m,
                         uint32_t b) {
    (void)f;
    if (b == 16) {
        fft_points_to_words_16(points, words, m);
        return;
    }
    if (b == 8) {
        for (uint64_t i = 0; i < m; i++)
            words[i] = points[4 * i] | (points[4 * i + 1] << 8) | (points[4 * i + 2] << 16) |
                       (points[4 * i + 3] << 24);
        return;
    }
    switch (b) {
#define TQ_CASE(B)                                                                                 \
    case B:                                                                                        \
        join_points<B>(points, words, m);                                                          \
        break;
        TQ_FFT_WIDTHS(TQ_CASE)
#undef TQ_CASE
    default:
        break;
    }
}
