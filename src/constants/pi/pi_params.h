// Switch points of the Pi series code. None is tuned per deliverable except
// through the multiplication thresholds it is derived from.
#pragma once

#include <cstdint>

#include "constants/series/series_params.h"

// Ranges of at least this many terms are split with status marks (top level)
// or over threads (threaded level); smaller ones go straight down.
constexpr uint64_t PI_SPLIT_MT_TERMS = 1000;
// From this many terms a range splits where the two halves' Q sizes balance;
// below it, at the middle term.
constexpr uint64_t PI_SPLIT_BALANCED_TERMS = 100;
// Largest exact range summed on WordArrays (leaf level).
constexpr uint64_t PI_CHUDNOVSKY_LEAF_TERMS = 4;
constexpr uint64_t PI_RAMANUJAN_LEAF_TERMS = 8;
// A whole series shorter than this is summed by one sequential recursion.
constexpr uint64_t PI_SERIES_SEQ_TERMS = 100;
