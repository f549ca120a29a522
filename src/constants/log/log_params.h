// Switch points of the ArcCoth series code. None is tuned per deliverable
// except through the multiplication thresholds it is derived from.
#pragma once

#include <cstdint>

#include "constants/series/series_params.h"

// Ranges of at least this many terms are split with status marks (upper
// levels) or over threads (threaded level); smaller ones go straight down.
constexpr uint64_t ARCCOTH_SPLIT_MT_TERMS = 1000;
// From this many terms a range splits where the two halves' Q sizes balance;
// below it, at the middle term.
constexpr uint64_t ARCCOTH_SPLIT_BALANCED_TERMS = 100;
// Largest range turned into T, Q, P by one term block: exact engine and
// truncating engine (whose numbers start as BigFloats at exponent 0).
constexpr uint64_t ARCCOTH_EXACT_BLOCK_TERMS = 8;
constexpr uint64_t ARCCOTH_FLOAT_BLOCK_TERMS = 10;
// A whole series shorter than this is summed by one sequential recursion.
constexpr uint64_t ARCCOTH_SERIES_SEQ_TERMS = 100;
// Largest term index of the 32-bit generator: 2j + 1 must fit in 32 bits.
constexpr uint64_t ARCCOTH_TERMS_NARROW_MAX = 2147483647;
// 1 / (16 ln 2): words per term w = ln(n) * this = log2(n^2) / 32.
constexpr double ARCCOTH_WORDS_PER_LN_N = 0.09016844005556021;
// 1 / (64 ln 2): words of half the bits of (2x + 1)!, the odd factors' product.
constexpr double ARCCOTH_ODD_WORDS_PER_LN = 0.022542110013890053;
