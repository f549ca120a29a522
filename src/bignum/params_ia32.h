// Switch points of tessary-ia32 (tuned; see params.h).
#pragma once

// Word counts that pick the method at compile time: a 13-word product stays with the basecase, a
// 14-word one takes Karatsuba.
constexpr uint64_t MUL_KARATSUBA_THRESHOLD = 14;
constexpr uint64_t MUL_TOOM3_THRESHOLD = 773;
constexpr uint64_t MUL_FFT_THRESHOLD = 100;
constexpr uint64_t MUL_HNTT_THRESHOLD = 500000;
constexpr uint64_t SQR_KARATSUBA_THRESHOLD = 40;
constexpr uint64_t SQR_TOOM3_THRESHOLD = 1073;
constexpr uint64_t SQR_FFT_THRESHOLD = 100;
constexpr uint64_t SQR_HNTT_THRESHOLD = 500000;
