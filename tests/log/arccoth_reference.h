// Independent references of the ArcCoth series for the Log tests: T, Q, P of
// a range straight from their closed forms, and ArcCoth(n) as a fixed-point
// sum of the series term by term, both on plain word vectors (schoolbook).
#pragma once

#include <cstdint>

#include "pi/pi_test_util.h"

Words words_of_u64(uint64_t x);
// a /= d in place; returns the remainder.
uint32_t words_div_u32(Words& a, uint32_t d);

// Range [first, last), terms j = first + 1 .. last:
//   P = prod (2j + 1),  Q = n^(2 L) P,  T = sum_j n^(2(last - j)) P / (2j + 1).
void arccoth_reference_range(uint32_t n, uint64_t first, uint64_t last, Words* T, Words* Q,
                             Words* P);

// floor-ish B^W ArcCoth(n) = sum_j B^W / ((2j + 1) n^(2j + 1)), each term cut
// down: below the true value by at most the number of terms.
Words arccoth_reference_fixed(uint32_t n, uint64_t W);

// floor(|x| B^W) of a BigFloat.
Words bigfloat_fixed(const BigFloat& x, uint64_t W);
// |a - b| as words.
Words words_distance(const Words& a, const Words& b);
