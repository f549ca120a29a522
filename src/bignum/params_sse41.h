// Switch points of tessary-sse41 (tuned; see params.h).
#pragma once

constexpr uint64_t MUL_KARATSUBA_THRESHOLD = 15;
constexpr uint64_t MUL_TOOM3_THRESHOLD = 487;
constexpr uint64_t MUL_FFT_THRESHOLD = 93;
constexpr uint64_t MUL_HNTT_THRESHOLD = 32769;
constexpr uint64_t SQR_KARATSUBA_THRESHOLD = 11;
constexpr uint64_t SQR_TOOM3_THRESHOLD = 153;
constexpr uint64_t SQR_FFT_THRESHOLD = 107;
constexpr uint64_t SQR_HNTT_THRESHOLD = 32769;

// The 64-bit limb Karatsuba below the FFT (karatsuba_limb64.cpp), in limbs of
// two words: schoolbook below these. Measured on this build (best of five
// batches): limb leaves win over the recursion up to about 32 words for
// products and 40 words for squares.
constexpr uint64_t LIMB64_KARATSUBA_LIMBS = 16;
constexpr uint64_t LIMB64_KARATSUBA_SQR_LIMBS = 20;
