// Switch points and limits of the Zeta(3) series. None is tuned per
// deliverable except through the multiplication thresholds the shared series
// code derives from.
#pragma once

#include <cstdint>

#include "constants/series/series_params.h"

// Largest exact range summed on WordArrays (leaf level).
constexpr uint64_t ZETA3_LEAF_TERMS = 4;
// From this many terms a sequential range splits where the two halves' sizes
// balance; below it, at the middle term (no logarithm evaluated).
constexpr uint64_t ZETA3_SPLIT_BALANCED_TERMS = 1000;
// The term generators form 126392 k and 205 k + 250 in 64 bits and every
// other factor below 2^64: exact for k < 2^47. The largest digit count the
// front end accepts needs about 3.3 * 10^11 terms (< 2^39).
constexpr uint64_t ZETA3_TERM_MAX = uint64_t(1) << 47;
