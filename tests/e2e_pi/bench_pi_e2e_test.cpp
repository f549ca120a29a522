// Benchmark Pi at 2^20 digits through the console, its digit file against
// the reference, and its validation file through the Benchmark Validator:
// untouched it passes, edited it fails; the Validator's path rules.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/resource.h>

#include "bench/bench.h"
#include "bench/sha_hex.h"
#include "e2e_frontend/console.h"
#include "harness/emulator.h"
#include "runtime/runtime.h"

namespace {

const char* const VALIDATION_NAME = "Validation - Pi - 1,048,576.txt";

std::string fixture(const char* name) {
    std::ifstream in(std::string(TQ_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const WorkDir& d, const std::string& name, const std::string& bytes) {
    std::ofstream out(d.file(name), std::ios::binary);
    out << bytes;
}

// Validator: main menu 6 (Advanced Options), choice 0, then the path.
RunResult validate(const WorkDir& d, const std::string& path) {
    return run_program(d, "6\n0\n" + path + "\n");
}

class BenchmarkPiRun : public ::testing::Test {
  protected:
    static WorkDir* dir;
    static RunResult run;
    static uint64_t peak_bytes; // the run's peak resident memory
    static void SetUpTestSuite() {
        dir = new WorkDir();
        // More than one processor asks Single/Multi first: take Multi.
        std::string type = sysinfo_logical_processors() > 1 ? "1\n" : "";
        run = run_program(*dir, "0\n" + type + "0\n20\n");
        // The first child of this process: the largest one waited for so far.
        struct rusage u;
        getrusage(RUSAGE_CHILDREN, &u);
        peak_bytes = uint64_t(u.ru_maxrss) * 1024;
    }
    static void TearDownTestSuite() { delete dir; }
};
WorkDir* BenchmarkPiRun::dir = nullptr;
RunResult BenchmarkPiRun::run;
uint64_t BenchmarkPiRun::peak_bytes = 0;

// A run that fits the printed "Memory Needed" fits the machine: the process's
// peak resident memory (pool, twiddle tables, program, thread stacks) stays
// within it. Under qemu-i386 the peak would be the emulator's.
TEST_F(BenchmarkPiRun, PeakMemoryWithinThePrintedEstimate) {
    if (test_under_emulator()) GTEST_SKIP() << "the peak under qemu-i386 is the emulator's";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is in the peak";
#endif
    const std::string label = "Allocating and Reserving Memory...";
    size_t at = run.out.find(label);
    ASSERT_NE(at, std::string::npos) << run.out;
    double value = 0;
    char unit[4] = {};
    ASSERT_EQ(std::sscanf(run.out.c_str() + at + label.size(), " %lf %3s", &value, unit), 2);
    ASSERT_EQ(std::string(unit), "MB");
    // Printed with three significant digits, truncated: the estimate is at
    // least the printed figure.
    EXPECT_LE(peak_bytes, uint64_t(value * 1048576.0)) << "printed " << value << " MB";
}

TEST_F(BenchmarkPiRun, VerdictAndDigits) {
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("\nBenchmark Successful. The digits appear to be OK.\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Result File: Validation - Pi - 1,048,576.txt"), std::string::npos);
    std::string digits = dir->read("Pi - Dec - Chudnovsky.txt");
    ASSERT_EQ(digits.size(), 1048578u);  // "3." and 2^20 digits
    EXPECT_EQ(digits.substr(0, 2), "3.");
    EXPECT_EQ(digits.substr(digits.size() - 10), "1637429204");
    // The first 1,000,000 digits against the reference's hash.
    std::string table = fixture("pi_dec_sha256.txt");
    size_t at = table.find("1000000 ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(sha_hex(digits.substr(2, 1000000)), table.substr(at + 8, 64));
}

TEST_F(BenchmarkPiRun, ValidationFilePassesUntouched) {
    std::string text = dir->read(VALIDATION_NAME);
    ASSERT_NE(text.find("Decimal Digits:      1,048,576\r\n"), std::string::npos);
    EXPECT_NE(text.find("4907353317 0994591637 429204\r\n"), std::string::npos) << text;
    RunResult r = validate(*dir, VALIDATION_NAME);
    EXPECT_NE(r.out.find("\nValidation Passed!"), std::string::npos) << r.out;
    EXPECT_EQ(r.code, 0);
}

// One changed byte anywhere in the first 26 lines fails the check.
TEST_F(BenchmarkPiRun, EditedValidationFileFails) {
    std::string text = dir->read(VALIDATION_NAME);
    size_t end = text.find("----");
    ASSERT_NE(end, std::string::npos);
    for (size_t at : {(size_t)0, text.find("Logical Cores:") + 21, text.find("Computation Time:") + 21,
                      text.find("429204"), end - 3}) {
        std::string edited = text;
        edited[at] = edited[at] == '1' ? '2' : '1';
        write_file(*dir, "edited.txt", edited);
        RunResult r = validate(*dir, "edited.txt");
        EXPECT_NE(r.out.find("Validation Failed - File is either invalid or has been tampered with."),
                  std::string::npos)
            << "byte " << at << "\n" << r.out;
        EXPECT_EQ(r.code, 1);
    }
}

// "abc" opens abc.txt; a name ending in "txt" opens as typed; "RUN.TXT"
// opens RUN.TXT.txt; a file cut before "----" or before its 64 checksum
// characters, or with its checksum 5,000 bytes past "----", is "Invalid
// File"; a missing file cannot be opened.
TEST_F(BenchmarkPiRun, ValidatorPaths) {
    std::string text = dir->read(VALIDATION_NAME);
    write_file(*dir, "abc.txt", text);
    write_file(*dir, "RUN.TXT.txt", text);
    write_file(*dir, "cut.txt", text.substr(0, text.find("----") + 2));
    write_file(*dir, "short.txt", text.substr(0, text.size() - 20));
    write_file(*dir, "nolabel.txt", text.substr(0, text.find("Checksum:")));
    // The checksum looked for only a few KB past "----": a file of dashes
    // is refused without being read to its end.
    const size_t signed_end = text.find("----") + 4;
    write_file(*dir, "far.txt",
               text.substr(0, signed_end) + std::string(5000, ' ') + text.substr(signed_end));
    struct Case {
        const char* path;
        const char* expect;
        int code;
    } cases[] = {
        {"abc", "Validation Passed!", 0},
        {"abc.txt", "Validation Passed!", 0},
        {"RUN.TXT", "Validation Passed!", 0},
        {"cut", "Invalid File", 1},
        {"short", "Invalid File", 1},
        {"nolabel", "Invalid File", 1},
        {"far", "Invalid File", 1},
        {"missing", "Unable to open or create file.", 1},
        {"Pi - Dec - Chudnovsky.txt", "Invalid File", 1},  // no "----" in its first MiB
    };
    for (const Case& c : cases) {
        RunResult r = validate(*dir, c.path);
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.path << "\n" << r.out;
        EXPECT_EQ(r.code, c.code) << c.path;
    }
    // One character starts the typed-in dialogue of older versions.
    RunResult typed = validate(*dir, "x");
    EXPECT_NE(typed.out.find("Enter validation data:"), std::string::npos) << typed.out;
}

// The typed-in data of versions up to 0.4.x: a checksum made for the typed
// values shows the time it carries; one typed value changed is refused.
std::string typed_checksum(const std::string& version, const std::string& processor,
                           uint64_t frequency, uint64_t k, uint64_t digits, float seconds) {
    const uint64_t low60 = (uint64_t(1) << 60) - 1, s = 0x0123456789ABCDEull & low60;
    uint8_t proc[48] = {};
    std::memcpy(proc, processor.data(), processor.size());
    uint32_t t;
    std::memcpy(&t, &seconds, 4);
    uint64_t x = validate_hash_bytes_u64(s) ^ validate_hash_bytes_u64(digits) ^
                 validate_hash_bytes_u64(k) ^ validate_hash_bytes_u64(frequency) ^
                 validate_hash_bytes(proc, 48) ^ t;
    if (!version.empty()) x ^= validate_hash_bytes(version.data(), version.size());
    uint64_t A = s | (x & ~low60);
    uint64_t V1 = validate_mulmod(x & low60, validate_checksum_pow(s));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", (unsigned long long)~A, (unsigned long long)V1);
    return buf;
}

TEST(Validator, TypedInDataOfOlderVersions) {
    WorkDir d;
    std::string sum = typed_checksum("0.4.3", "Some CPU @ 3.00GHz", 3000000000ull, 2, 25000000, 12.5f);
    std::string input = "6\n0\n \n0.4.3\nSome CPU @ 3.00GHz\n3000000000\n2\n25000000\n" + sum + "\n";
    RunResult r = run_program(d, input);
    EXPECT_NE(r.out.find("Validated Time: 12.5"), std::string::npos) << r.out;
    EXPECT_EQ(r.code, 0);
    // Version 0.3.1 and earlier: a blank version, no version term.
    sum = typed_checksum("", "Old CPU", 2000000000ull, 0, 1000000, 3.25f);
    r = run_program(d, "6\n0\n \n \nOld CPU\n2000000000\n0\n1000000\n" + sum + "\n");
    EXPECT_NE(r.out.find("Validated Time: 3.25"), std::string::npos) << r.out;
    r = run_program(d, "6\n0\n \n \nOld CPU\n2000000000\n0\n1000001\n" + sum + "\n");
    EXPECT_NE(r.out.find("Invalid Checksum"), std::string::npos) << r.out;
    EXPECT_EQ(r.code, 1);
}

}  // namespace
