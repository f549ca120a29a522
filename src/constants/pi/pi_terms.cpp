// Single terms of the two series as WordArrays, their size estimates and
// split points, and the series descriptors.
//
//              p(k)                    q(k)                    a(k)
// Chudnovsky   (6k-5)(2k-1)(6k-1)      k^3 * 10939058860032000  13591409 + 545140134 k
// Ramanujan    (4k-3)(2k-1)(4k-1)      k^3 * 3073907232         1103 + 26390 k
//
// Term k gives P = p(k), Q = q(k), T = p(k) a(k) (the sign is the merge's).
#include <cmath>

#include "constants/pi/pi_internal.h"

namespace {

// P = f1 f2 f3, T = P a, Q = k^3 g, each factor below 2^64 for every k that a
// supported size reaches (k < 2^44 at 2 * 10^13 words).
void make_term(Heap* heap, uint64_t k, uint64_t f1, uint64_t f2, uint64_t f3, uint64_t a,
               uint64_t g, uint64_t cap_p, uint64_t cap_t, uint64_t cap_q, WordArray* T,
               WordArray* Q, WordArray* P) {
    wordarray_alloc(heap, P, cap_p, f1);
    wordarray_mul(P, f2);
    wordarray_mul(P, f3);
    wordarray_copy(heap, T, P, cap_t);
    wordarray_mul(T, a);
    wordarray_alloc(heap, Q, cap_q, k);
    wordarray_mul(Q, k);
    wordarray_mul(Q, k);
    wordarray_mul(Q, g);
}

constexpr uint64_t CHUDNOVSKY_Q_FACTOR = 10939058860032000ull; // 640320^3 / 24
constexpr uint64_t RAMANUJAN_Q_FACTOR = 3073907232ull;         // 396^4 / 8
constexpr uint32_t CHUDNOVSKY_NARROW_MAX = 715827882;          // 6k - 1 < 2^32
constexpr uint32_t RAMANUJAN_NARROW_MAX = 1073741824;          // 4k - 1 < 2^32

void chudnovsky_term_of(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P) {
    if (k <= CHUDNOVSKY_NARROW_MAX)
        pi_chudnovsky_term(heap, (uint32_t)k, T, Q, P);
    else
        pi_chudnovsky_term_wide(heap, k, T, Q, P);
}

void ramanujan_term_of(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P) {
    if (k <= RAMANUJAN_NARROW_MAX)
        pi_ramanujan_term(heap, (uint32_t)k, T, Q, P);
    else
        pi_ramanujan_term_wide(heap, k, T, Q, P);
}

// Plan estimates. Q(0, x) = x! ^3 g^x: ln by Stirling, S(x + 1) of the shared
// code's ln((x + 1)!), in long double with a double logarithm.
long double stirling(long double x) {
    return (x + 1.5L) * ((long double)std::log((double)(x + 1)) - 1) + SERIES_STIRLING_CONSTANT;
}

long double chudnovsky_size(long double x) {
    return (x * 36.93111616078457L + 3 * stirling(x)) * SERIES_WORDS_PER_LN;
}

long double ramanujan_size(long double x) {
    return (x * 21.846215303338088L + 3 * stirling(x)) * SERIES_WORDS_PER_LN;
}

// ln(p(1)...p(x)) by Stirling: the Chudnovsky factors (6k-5)(2k-1)(6k-1) are
// about (2x)!^(1/2) (6x)!^(1/3), the Ramanujan ones about (4x)!^(3/4) / 2^x.
long double chudnovsky_p_size(long double x) {
    return (0.5L * stirling(2 * x) + stirling(6 * x) / 3) * SERIES_WORDS_PER_LN;
}

long double ramanujan_p_size(long double x) {
    return (0.75L * stirling(4 * x) - x * 0.6931471805599453L) * SERIES_WORDS_PER_LN;
}

// Size in words of q(1)...q(x) in double precision, and the index where it
// reaches the mean of the two ends' sizes, so both halves produce numbers of
// equal length.
uint64_t split_point_of(double L, uint64_t first, uint64_t last) {
    auto size = [L](double x) { return (x * L + 3 * series_stirling(x)) * SERIES_WORDS_PER_LN; };
    double target = 0.5 *
                    (((double)first + (double)last) * L +
                     3 * (series_stirling((double)first) + series_stirling((double)last))) *
                    SERIES_WORDS_PER_LN;
    uint64_t lo = first, hi = last;
    while (hi - lo > 1) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (target > size((double)mid))
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

} // namespace

void pi_chudnovsky_term(Heap* heap, uint32_t k, WordArray* T, WordArray* Q, WordArray* P) {
    uint64_t K = k;
    make_term(heap, K, 6 * K - 5, 2 * K - 1, 6 * K - 1, 13591409 + 545140134 * K,
              CHUDNOVSKY_Q_FACTOR, 3, 5, 5, T, Q, P);
}

void pi_chudnovsky_term_wide(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P) {
    make_term(heap, k, 6 * k - 5, 2 * k - 1, 6 * k - 1, 13591409 + 545140134 * k,
              CHUDNOVSKY_Q_FACTOR, 6, 9, 8, T, Q, P);
}

void pi_ramanujan_term(Heap* heap, uint32_t k, WordArray* T, WordArray* Q, WordArray* P) {
    uint64_t K = k;
    make_term(heap, K, 4 * K - 3, 2 * K - 1, 4 * K - 1, 1103 + 26390 * K, RAMANUJAN_Q_FACTOR, 3, 5,
              4, T, Q, P);
}

void pi_ramanujan_term_wide(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P) {
    make_term(heap, k, 4 * k - 3, 2 * k - 1, 4 * k - 1, 1103 + 26390 * k, RAMANUJAN_Q_FACTOR, 6, 9,
              7, T, Q, P);
}

uint64_t pi_chudnovsky_split_point(uint64_t first, uint64_t last) {
    return split_point_of(36.93111616078457, first, last); // ln 10939058860032000
}

uint64_t pi_ramanujan_split_point(uint64_t first, uint64_t last) {
    return split_point_of(21.846215303338088, first, last); // ln 3073907232
}

const PiSeries PI_CHUDNOVSKY = {
    {
        [](const SeriesDescriptor*, Heap* heap, uint64_t k, WordArray* T, WordArray* Q,
           WordArray* P) { chudnovsky_term_of(heap, k, T, Q, P); },
        [](const SeriesDescriptor*, long double x) { return chudnovsky_size(x); },
        [](const SeriesDescriptor*, long double x) { return chudnovsky_p_size(x); },
        [](const SeriesDescriptor*, uint64_t a, uint64_t b) { return pi_chudnovsky_split_point(a, b); },
        0.6792553465009138L, // 1 / w
        1.472200410569245L,  // w = 3 log2(53360) / 32: 14.18 digits per term
        PI_CHUDNOVSKY_LEAF_TERMS,
        PI_SPLIT_BALANCED_TERMS,
        1, // alternating: term k has the sign (-1)^k
        0,       // float leaves keep their zero low words
        0,       // no parameter
        nullptr, // leaves from single terms
        0,
        0, // "Summing Series:" before the term count
    },
    4270934400u, // 426880 * 10005 = 426880 sqrt(10005) * sqrt(10005)
    13591409,
    10005,
};

const PiSeries PI_RAMANUJAN = {
    {
        [](const SeriesDescriptor*, Heap* heap, uint64_t k, WordArray* T, WordArray* Q,
           WordArray* P) { ramanujan_term_of(heap, k, T, Q, P); },
        [](const SeriesDescriptor*, long double x) { return ramanujan_size(x); },
        [](const SeriesDescriptor*, long double x) { return ramanujan_p_size(x); },
        [](const SeriesDescriptor*, uint64_t a, uint64_t b) { return pi_ramanujan_split_point(a, b); },
        1.206753604983153L,  // 1 / w
        0.8286695775099512L, // w = 4 log2(99) / 32: 7.98 digits per term
        PI_RAMANUJAN_LEAF_TERMS,
        PI_SPLIT_BALANCED_TERMS,
        0, // every term positive
        0,       // float leaves keep their zero low words
        0,       // no parameter
        nullptr, // leaves from single terms
        0,
        0, // "Summing Series:" before the term count
    },
    9801, // pi = 9801 Q / (sqrt(8) (1103 Q + T))
    1103,
    8,
};
