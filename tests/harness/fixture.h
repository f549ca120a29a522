// The text of a checked-in fixture (tests/fixtures), or "" when it is missing.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

inline std::string fixture(const std::string& name) {
    std::ifstream in(std::string(TQ_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value of the row "<name> <base> <n> <value>" of a fixture of such rows
// (digit tails, digit hashes), or a text that names the missing row.
inline std::string fixture_row(const std::string& file, const std::string& name,
                               const std::string& base, uint64_t n) {
    std::istringstream lines(fixture(file));
    std::string c, b, value;
    uint64_t at;
    while (lines >> c >> b >> at >> value)
        if (c == name && b == base && at == n) return value;
    return "missing " + name + " " + base + " " + std::to_string(n) + " in " + file;
}
