// The SHA-256 of a text as the 64 lower-case hexadecimal digits that
// sha256sum prints: the form of the digit hashes in tests/fixtures.
#pragma once

#include <cstdio>
#include <string>

#include "bench/bench.h"

inline std::string sha_hex(const std::string& s) {
    uint32_t h[8];
    sha256_words(s.data(), s.size(), h);
    char buf[72];
    for (int i = 0; i < 8; i++)
        std::snprintf(buf + 8 * i, 9, "%08x", h[i]);
    return buf;
}
