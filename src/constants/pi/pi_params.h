// Switch points of the Pi series. None is tuned per deliverable except
// through the multiplication thresholds the shared series code derives from.
#pragma once

#include <cstdint>

#include "constants/series/series_params.h"

// From this many terms a sequential range splits where the two halves' Q
// sizes balance; below it, at the middle term.
constexpr uint64_t PI_SPLIT_BALANCED_TERMS = 100;
// Largest exact range summed on WordArrays (leaf level).
constexpr uint64_t PI_CHUDNOVSKY_LEAF_TERMS = 4;
constexpr uint64_t PI_RAMANUJAN_LEAF_TERMS = 8;
