// Switch points of the Euler-Mascheroni series. None is tuned per deliverable
// except through the multiplication thresholds they derive from.
#pragma once

#include <cstdint>

#include "constants/series/series_params.h"

// Ranges of at least this many terms are split with status marks (top level)
// or over threads (threaded level); smaller ones go straight down.
constexpr uint64_t EULER_SPLIT_MT_TERMS = 1000;
// From this many terms a range splits where the two halves' sizes balance;
// below it, at the middle term.
constexpr uint64_t EULER_SPLIT_BALANCED_TERMS = 100;
// Truncated ranges of fewer terms merge at full precision: their numbers are
// a few words and a cut would only cost accuracy.
constexpr uint64_t EULER_FULL_PRECISION_TERMS = 5;
// Series A and B ranges of at most this many terms are summed in one pass of
// small multiplications over their words (the merges below them would cost
// more in heap numbers than in arithmetic).
constexpr uint64_t EULER_LEAF_TERMS = 32;
// Part 2 with fewer terms (a <= 6) and series C with fewer terms are summed by
// one sequential recursion.
constexpr uint64_t EULER_SEQ_SERIES_TERMS = 100;
// 2^62 - 1: a precision that cuts nothing.
constexpr uint64_t EULER_NO_CUT = SERIES_NO_CUT;
// 1 / (16 ln 2): words of (n^k / k!)^2 per natural-log unit.
constexpr double EULER_TERM_WORDS_PER_LN = 0.09016844005556021;
// 3 / (32 ln 2): words of ((x + 1)!)^3 per natural-log unit.
constexpr double EULER_CUBE_WORDS_PER_LN = 0.1352526600833403;
// log2(e) / 32: the refinement Cn / B^2 is about e^(-4n), that is
// (4 << a) times this many words below 1.
constexpr double EULER_REFINEMENT_WORDS = 0.045084220027780106;
constexpr double EULER_LN2 = 0.6931471805599453;
// Log(2) shows its own progress only once the run has taken this long.
constexpr double EULER_LOG2_DETAIL_SECONDS = 30.0;
