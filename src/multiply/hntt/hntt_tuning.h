// Tuning of the Hybrid NTT per deliverable: cache bounds, thread thresholds
// and the element length below which element products use the small kernels.
#pragma once

#include <cstdint>

#include "bignum/params.h"

// Working set of one row-pass group (its elements and two scratch elements):
// the last-level cache share of one core on the processors each build targets.
#if defined(TQ_TARGET_IA32)
constexpr uint64_t HNTT_BLOCK_BYTES = 2097152;
#elif defined(TQ_TARGET_SSE3)
constexpr uint64_t HNTT_BLOCK_BYTES = 1572864;
#else
constexpr uint64_t HNTT_BLOCK_BYTES = 3145728;
#endif

// Work (levels x element words x elements) from which a transform list splits
// over two threads; below it a thread costs more than it saves.
constexpr uint64_t HNTT_THREAD_WORK = 250000;
// Row words (rows x n) from which the last inverse levels split over threads.
constexpr uint64_t HNTT_RECOMBINE_THREAD_MIN_WORK = 50000;
// Column words (columns x n) from which the forward first pass splits.
constexpr uint64_t HNTT_FIRST_PASS_THREAD_WORDS = 50000;
// Element words in all (n x 2^levels) from which a pointwise walk splits.
constexpr uint64_t FNT_POINTWISE_THREAD_WORDS = 10000;

// Elements shorter than this are multiplied by the small kernels and reduced.
#if defined(TQ_TARGET_IA32)
constexpr uint64_t FNT_SMALL_SQUARE_WORDS = 24;
constexpr uint64_t FNT_SMALL_ELEMENT_WORDS = 24;
#elif defined(TQ_TARGET_SSE3)
constexpr uint64_t FNT_SMALL_SQUARE_WORDS = 24;
constexpr uint64_t FNT_SMALL_ELEMENT_WORDS = 28;
#else
constexpr uint64_t FNT_SMALL_SQUARE_WORDS = 28;
constexpr uint64_t FNT_SMALL_ELEMENT_WORDS = 28;
#endif
// The parameter search treats elements below this as small.
constexpr uint64_t FNT_SMALL_SEARCH_WORDS = FNT_SMALL_SQUARE_WORDS;

// Operand length below which products and squares without threads stay with
// the floating-point FFT, and the length from which threads bring them here.
constexpr uint64_t HNTT_SQUARE_THRESHOLD = SQR_HNTT_THRESHOLD;
constexpr uint64_t HNTT_MULTIPLY_THRESHOLD = MUL_HNTT_THRESHOLD;
constexpr uint64_t HNTT_THREADED_FROM = 12000;
