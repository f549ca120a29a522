// Private to the Pi module: the description of one series, so that the
// Chudnovsky and Ramanujan twins share one body per level.
#pragma once

#include <cstdint>

#include "bignum/bignum.h"
#include "constants/pi/pi.h"
#include "constants/pi/pi_params.h"

struct PiSeries {
    double log_q_factor;    // ln of the constant factor of q(k)
    double words_per_term;  // w: words of precision one term gains
    double terms_per_word;  // 1 / w
    uint64_t leaf_terms;    // largest exact range done on WordArrays
    uint64_t term_narrow_max;  // largest k of the 32-bit term generator
    int32_t alternating;    // terms carry the sign (-1)^k
    uint32_t q_factor;      // factor of Q in the final formula
    uint32_t t_factor;      // a(0): factor of Q added to T in the final formula
    uint32_t radicand;      // the final 1/sqrt(radicand)
    void (*term)(Heap*, uint32_t, WordArray*, WordArray*, WordArray*);
    void (*term_wide)(Heap*, uint64_t, WordArray*, WordArray*, WordArray*);
    ThreadRoutine split_thread;
    ThreadRoutine split_float_thread;
};

extern const PiSeries PI_CHUDNOVSKY;
extern const PiSeries PI_RAMANUJAN;

uint64_t pi_split_point_of(const PiSeries* s, uint64_t first, uint64_t last);
// Balanced split from 100 terms, else the middle.
uint64_t pi_split_point_small(const PiSeries* s, uint64_t first, uint64_t last);
void pi_term_of(const PiSeries* s, Heap* heap, uint64_t k, WordArray* T, WordArray* Q,
                WordArray* P);

void pi_split_exact(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T,
                    BigInt* Q, BigInt* P, const SeriesPlanStep* step, int32_t depth,
                    uint32_t levels, int32_t flag);
void pi_split_exact_mt(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T,
                       BigInt* Q, BigInt* P, int32_t levels);
void pi_split_exact_seq(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T,
                        BigInt* Q, BigInt* P);
void pi_split_exact_leaf(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last,
                         WordArray* T, WordArray* Q, WordArray* P);

void pi_split_float(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                    BigFloat* Q, BigFloat* P, uint64_t c, const SeriesPlanStep* step,
                    int32_t depth, int32_t levels, int32_t flag);
void pi_split_float_mt(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                       BigFloat* Q, BigFloat* P, uint64_t c, int32_t levels);
void pi_split_float_seq(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last,
                        BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c);
void pi_series_step(const PiSeries* s, Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                    const SeriesPlanStep* step, uint64_t c, int32_t levels, int32_t flag,
                    int32_t exact);
void pi_series_ram(const PiSeries* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                   int32_t levels, int32_t status_level);
void pi_compute_ram(const PiSeries* s, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                    int32_t status_level);
