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

// Thread cut-offs. A stage hands each half to a thread that waits for work;
// that hand-over with its join costs a few tens of microseconds (a fork tree
// of 7 hand-overs measured 0.13-0.35 ms on a shared 8-core virtual machine
// under a load of 35-55, where creating and ending the threads took 6-19 ms;
// on that machine idle, creation cost about 0.1 ms a thread, and the
// cut-offs were set for that at four times the values below). A stage
// splits work that keeps each half busy for several hand-overs; the figures
// are that work in each stage's own unit, from the one-thread rates of
// benchmarks/hntt (--stages):
//   transforms   about 0.2 ns per element word and level;
//   first pass   columns x n x 2^L x (L + 2): each column's 2^L element
//                words taken through L levels, the read and zero extension
//                of its pieces costing about two levels more (3.6 ns per
//                column word at L = 2);
//   last levels  rows x n x 2^c x (c + 2): each row's 2^c element words
//                through c levels, the finish costing about two levels more
//                (5.6 ns per row word at c = 2);
//   pointwise    element words, 6 to 13 ns each by the element FFT.
// Work (levels x element words x elements over the whole list) from which a
// transform list or a range of first-pass columns splits over two threads.
constexpr uint64_t HNTT_THREAD_WORK = 500000;
// Work of the last inverse levels (rows x n x 2^c x (c + 2)) from which
// their rows split: 18,750 row words at c = 2.
constexpr uint64_t HNTT_RECOMBINE_THREAD_WORK = 300000;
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
constexpr uint64_t HNTT_THREADED_FROM = HNTT_THREADED_THRESHOLD;
