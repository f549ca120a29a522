// Tuning and per-deliverable constants of base conversion and digit output.
#pragma once

#include <cstdint>

#include "bignum/params.h"

// Sizes derived from a count by a constant factor are formed in double
// precision and truncated toward zero.
constexpr double DEC_WORDS_PER_WORD = 1.070328873471933;   // 32*log10(2)/9
constexpr double DIGITS_PER_WORD = 9.632959861247397;      // 32*log10(2)
constexpr double WORDS_PER_DEC_WORD = 0.9342922766870708;  // 9/(32*log10(2))
constexpr double WORDS_PER_DIGIT = 0.1038102529652301;     // 1/(32*log10(2))

// The top levels of a conversion split one number at a time with all threads
// in its products; below them each split runs its halves on two threads. The
// switch compares the top split (in words, halved per level) with twice the
// Hybrid NTT threshold: 65,538 in the x64 deliverables, 1,000,000 in ia32.
constexpr uint64_t BASECONV_CUT_WORDS =
    2 * (SQR_HNTT_THRESHOLD > MUL_HNTT_THRESHOLD ? SQR_HNTT_THRESHOLD : MUL_HNTT_THRESHOLD);

// Peak bytes of the threaded conversion form: per word of the number, and per
// half running at once (measured at 10^7 to 10^8 digits, x64, 1 to 8 threads).
constexpr uint64_t BASECONV_MT_BYTES_PER_WORD = 48;
constexpr uint64_t BASECONV_MT_BYTES_PER_HALF = uint64_t(2) << 20;

// The table's memory estimate takes 85% of the product estimate from 16 times
// the x64 Hybrid NTT switch (32,769 words) up, in every deliverable.
constexpr uint64_t BASETABLE_ESTIMATE_SWITCH = 16 * 32769;

// A path typed into the digit tools: room for every file the program itself
// writes (an output folder of up to 1,023 characters, then a series' folder
// and block file name), within the system's 4,096-byte path limit.
constexpr uint64_t OUTPUT_TOOL_PATH_CHARS = 4096;

// Progress lines: at least 2^20 digits (or groups) and one second apart.
constexpr uint64_t OUTPUT_PROGRESS_COUNT = uint64_t(1) << 20;
constexpr int64_t OUTPUT_PROGRESS_MS = 1000;

// Digit text is formatted in slices of at most this many bytes between
// progress checks, each slice on up to one thread per processor (at most
// DIGITS_FORMAT_MAX_THREADS) with at least DIGITS_FORMAT_THREAD_BYTES each:
// below about a megabyte a thread start costs more than it saves.
constexpr uint64_t DIGITS_FORMAT_SLICE_BYTES = uint64_t(64) << 20;
constexpr uint64_t DIGITS_FORMAT_THREAD_BYTES = uint64_t(1) << 20;
constexpr uint32_t DIGITS_FORMAT_MAX_THREADS = 64;

// The "Version:" value of the compressed file header.
#if defined(TQ_TARGET_IA32)
#define TQZ_VERSION_TEXT "0.5.2 Build 9040 Alpha 2 (tessary-ia32 - Windows)"
#elif defined(TQ_TARGET_SSE3)
#define TQZ_VERSION_TEXT "0.5.2 Build 9040 Alpha 2 (tessary-sse3 - Windows)"
#else
#define TQZ_VERSION_TEXT "0.5.2 Build 9040 Alpha 2 (x64 SSE4.1 - Windows ~ Vireth)"
#endif

// In the 32-bit deliverable a series may have at most 2^32 - 1 block files.
#if defined(TQ_TARGET_IA32)
constexpr bool TQZ_BLOCKS_32BIT = true;
#else
constexpr bool TQZ_BLOCKS_32BIT = false;
#endif
