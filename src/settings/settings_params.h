// Per-deliverable limits of a run's settings.
#pragma once

#include <cstdint>

// Largest decimal digit counts offered per constant. They keep every product
// a run makes inside the deliverable's largest multiplication (2 x precision
// + 200 words <= 20,000,000,000,000 words in the x64 builds, 17,777,779,776
// in tessary-ia32), so the memory estimates never leave the tables.
#if defined(TQ_TARGET_IA32)
constexpr uint64_t DIGIT_LIMIT_FAST = 50000000000ull; // Sqrt(n), Golden Ratio, e, Pi, logs
constexpr uint64_t DIGIT_LIMIT_SLOW = 10000000000ull; // Zeta(3), Catalan, Euler-Mascheroni
// The pool of a run must be addressable: 2^31 - 1 bytes at most.
constexpr uint64_t SETTINGS_MEMORY_LIMIT_BYTES = 2147483647ull;
#else
constexpr uint64_t DIGIT_LIMIT_FAST = 10000000000000ull;
constexpr uint64_t DIGIT_LIMIT_SLOW = 1000000000000ull;
constexpr uint64_t SETTINGS_MEMORY_LIMIT_BYTES = 9223372036854775807ull;
#endif
