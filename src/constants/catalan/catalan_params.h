// Switch points of the Catalan series code. None is tuned per deliverable
// except through the multiplication thresholds they are derived from.
#pragma once

#include <cstdint>

#include "constants/series/series_params.h"

// Ranges of at least this many terms are split with status marks (planned
// top) or over threads (parallel stage); smaller ones go straight down.
constexpr uint64_t CATALAN_SPLIT_MT_TERMS = 1000;
// From this many terms a range splits where the two halves' sizes balance;
// below it, at the middle term.
constexpr uint64_t CATALAN_SPLIT_BALANCED_TERMS = 100;
// A whole series shorter than this is summed by one sequential recursion.
constexpr uint64_t CATALAN_SERIES_SEQ_TERMS = 100;
// Largest exact range of Ramanujan's series summed on WordArrays.
constexpr uint64_t CATALAN_RAMANUJAN_LEAF_TERMS = 4;
// A pair of terms of Ramanujan's series is about 16 times smaller than the
// one before: 4 bits, 1/8 word.
constexpr double CATALAN_RAMANUJAN_WORDS_PER_TERM = 0.125;
// Exact merges whose shorter P is at most this long compact the pool
// mid-merge; longer ones are dominated by their products.
constexpr uint64_t CATALAN_MERGE_COMPACT_WORDS = SERIES_MERGE_LARGE_WORDS;
// Guard words of the AGM above the caller's precision: V = p + 8.
constexpr uint64_t CATALAN_AGM_GUARD_WORDS = 8;
// Basic Swap inverse square root of the AGM: Newton levels of at least this
// many words, in the top CATALAN_AGM_SWAP_LEVELS levels, keep their numbers in
// swap between products; the levels below run in RAM.
constexpr uint64_t CATALAN_AGM_SWAP_MIN_WORDS = 1000;
constexpr uint32_t CATALAN_AGM_SWAP_LEVELS = 2;
