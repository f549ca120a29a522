// The decimal digits of a one-file .tqz: after the header's zero byte, 19
// digits per little-endian 64-bit word, read up to at least `digits` digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string tqz_decimal_digits(const std::string& file, size_t digits) {
    size_t body = file.find('\0') + 1;
    std::string dec;
    char buf[24];
    for (size_t at = body; dec.size() < digits && at + 8 <= file.size(); at += 8) {
        uint64_t w = 0;
        for (int i = 7; i >= 0; i--)
            w = (w << 8) | (unsigned char)file[at + i];
        std::snprintf(buf, sizeof buf, "%019llu", (unsigned long long)w);
        dec += buf;
    }
    return dec;
}
