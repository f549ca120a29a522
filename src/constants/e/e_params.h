// Switch points of the e series. None is tuned per deliverable except through
// the multiplication thresholds the split depth is derived from.
#pragma once

#include <cstdint>

#include "constants/series/series_params.h"

// Ranges of at least this many terms are split with status marks (top level)
// or over threads (threaded level); smaller ones go straight down.
constexpr uint64_t E_SPLIT_MT_TERMS = 1000;
// Largest range the sequential level hands to the WordArray leaf level.
constexpr uint64_t E_LEAF_TERMS = 32;
// From this many terms a range splits where the two halves' Q sizes balance;
// below it, at the middle term.
constexpr uint64_t E_SPLIT_BALANCED_TERMS = 100;
// Ranges of 2 to E_DIRECT_TERMS terms are formed by single-word multiplier
// passes; Q of 9 terms below 2^32 each fits the 9-word block.
constexpr uint64_t E_DIRECT_TERMS = 9;
// Largest last term of a direct range: its multipliers are 32-bit words.
constexpr uint64_t E_DIRECT_LAST_MAX = 4294967294ull;
// Basic Swap and the lower Advanced Swap recursion halve the whole series
// this many times in swap: the quarters are summed in RAM.
constexpr uint32_t E_SWAP_HALVINGS = 2;
