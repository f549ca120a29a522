// Multiplication switch points of the deliverable being built. Every test is
// length < threshold for the lower method, length >= threshold for the higher.
#pragma once

#include <cstdint>

#if defined(TQ_TARGET_IA32)
#include "bignum/params_ia32.h"
#elif defined(TQ_TARGET_SSE3)
#include "bignum/params_sse3.h"
#else
#include "bignum/params_sse41.h"
#endif

// With threads allowed, products and squares from this length go to the
// Hybrid NTT in every deliverable: its transforms split over threads, the FFT
// runs on one.
constexpr uint64_t HNTT_THREADED_THRESHOLD = 12000;

// Hybrid NTT elements below this many words are multiplied by the small
// kernels, from it by the inner FFT.
constexpr uint64_t HNTT_ELEMENT_FFT_WORDS = 28;
