// Helpers of the output tests: scratch folders, whole-file reads, and fatal
// ends checked in a child process with scripted input and captured output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/scratch.h"
#include "output/output.h"

// A folder of the running test, emptied at its first use (tests of one binary
// may run at once).
inline std::string test_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps runs of the same test from other checkouts (or
    // concurrent ctest runs) out of each other's files.
    // A parameterised test's names hold '/', which would nest the folder
    // inside one that nobody removes.
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    std::string d = test_scratch_prefix("out") + name + "/";
    // One folder at a time: the previous test's goes when the next starts,
    // the last one when the process ends (death-test children _Exit first).
    struct Made {
        std::string path;
        ~Made() {
            if (!path.empty()) std::filesystem::remove_all(path);
        }
    };
    static Made made;
    if (made.path != d) {
        if (!made.path.empty()) std::filesystem::remove_all(made.path);
        std::filesystem::remove_all(d);
        made.path = d;
    }
    std::filesystem::create_directories(d);
    return d;
}

inline std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

inline std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Runs `statement` in a death-test child with `input` as standard input and
// standard output captured; checks the exit code and that `text` was printed.
#define EXPECT_EXIT_OUTPUT(statement, input, code, text)                                        \
    do {                                                                                        \
        std::string dir_ = test_dir();                                                          \
        std::string out_ = dir_ + "stdout.txt", in_ = dir_ + "stdin.txt";                       \
        write_file(in_, input);                                                                 \
        EXPECT_EXIT(                                                                            \
            {                                                                                   \
                if (!std::freopen(out_.c_str(), "w", stdout)) std::exit(98);                    \
                if (!std::freopen(in_.c_str(), "r", stdin)) std::exit(98);                      \
                statement;                                                                      \
                std::fflush(stdout);                                                            \
                std::_Exit(0);                                                                  \
            },                                                                                  \
            ::testing::ExitedWithCode(code), "");                                               \
        std::string got_ = read_file(out_);                                                     \
        EXPECT_NE(got_.find(text), std::string::npos) << "output was:\n" << got_;               \
    } while (0)
