// Switch points of the shared series machinery. None is tuned per deliverable
// except through the multiplication thresholds it is derived from.
#pragma once

#include <cstdint>

#include "bignum/params.h"

// Twice the Hybrid NTT switch point: halves whose P exceed it merge by the
// plain merge (its products dominate); smaller ones compact mid-merge, and the
// planners start one split level deeper from this operand size.
constexpr uint64_t SERIES_MERGE_LARGE_WORDS =
    2 * (MUL_HNTT_THRESHOLD > SQR_HNTT_THRESHOLD ? MUL_HNTT_THRESHOLD : SQR_HNTT_THRESHOLD);
// Merge products whose shorter operand is below this many words run on the
// calling thread even when thread levels remain: below it a threaded product
// (the Hybrid NTT instead of the FFT) is no faster than a single-threaded
// one, while the recursion's own threads keep the other cores busy. When
// every thread was created anew it lay at 40,000 words (on 8 idle cores
// 12,000 words took 1.8 ms threaded against 0.36 ms, most of it thread
// starts; 40,000 words 2.4 ms against 3.4 ms); handing halves to waiting
// threads takes a tenth of that start cost.
constexpr uint64_t SERIES_PRODUCT_THREADS_MIN_WORDS = 20000;
// A merge makes its four products as two pairs side by side when its
// halves' P is at least this long (below, the recursion's own threads keep
// the processors busy) and at most the second (above, a product's own
// threads scale well and the pool is better spent on one product at a time).
constexpr uint64_t SERIES_PAIR_PRODUCTS_MIN_WORDS = 10000;
constexpr uint64_t SERIES_PAIR_PRODUCTS_MAX_WORDS = 4000000;
// 32 log10(2): decimal digits per word, for the status-line sizes.
constexpr double SERIES_DIGITS_PER_WORD = 9.632959861247397;
// 1 / (32 ln 2): words per natural-log unit of a size estimate.
constexpr double SERIES_WORDS_PER_LN = 0.045084220027780106;
// ln(2 pi) / 2 + 0.5: the constant of Stirling's ln((x + 1)!) estimate.
constexpr double SERIES_STIRLING_CONSTANT = 1.4189385332046727;
// Ranges of at least this many terms are split with status marks (top level)
// or over threads (threaded level); smaller ones go straight down: below it a
// thread's start and a balanced split cost more than they save.
constexpr uint64_t SERIES_SPLIT_MT_TERMS = 1000;
// 2^62 - 1: a precision that cuts nothing (the exact merges of the swap modes).
constexpr uint64_t SERIES_NO_CUT = 4611686018427387903ull;
// A whole series shorter than this is summed by one sequential recursion.
constexpr uint64_t SERIES_SEQUENTIAL_TERMS = 100;
