// Private to the Pi module: a Pi series is an instance of the series template
// with the constants of its final formula.
#pragma once

#include <cstdint>

#include "bignum/bignum.h"
#include "constants/pi/pi.h"
#include "constants/pi/pi_params.h"

struct PiSeries {
    SeriesDescriptor series;
    uint32_t q_factor; // factor of Q in the final formula
    uint32_t t_factor; // a(0): factor of Q added to T in the final formula
    uint32_t radicand; // the final 1/sqrt(radicand)
};

extern const PiSeries PI_CHUDNOVSKY;
extern const PiSeries PI_RAMANUJAN;

void pi_compute_ram(const PiSeries* s, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                    int32_t status_level);
void pi_compute_swap(const PiSeries* s, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                     int32_t status_level);
void pi_compute_advswap(const PiSeries* s, Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                        int32_t status_level);
// The finals' status: "Multiplying...  " and the digits of pw words; the
// time of the phase ending, the title of the next one and its start.
void pi_push_multiplying(uint64_t pw);
void pi_next_phase(const wchar_t* title);
