// The validation text, its checksum and its file: SHA-256 against FIPS
// vectors, every line format the text has, signing and checking (an edit to
// any signed byte fails), and the file the writer leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench.h"
#include "bench/sha_hex.h"
#include "harness/scratch.h"
#include "settings/settings.h"
#include "runtime/runtime.h"

namespace {

// Checks a validation text from its hash up to the file on disk. FinishedRun fills a settings
// record, and its text() has validate_build_text turn that record into text and hands back a copy.
// The format tests cut the copy at its labels with between, while the checksum tests split it with
// signed_part and checksum_of and feed the halves to check. Building also writes to the record,
// which ends up holding the same checksum as the text. The expected strings are exact bytes, so
// any change of spacing or line ending in the builder shows up here.
TEST(Sha256, FipsVectors) {
    EXPECT_EQ(sha_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes already need a second block, as the 0x80 byte and the 8-byte length no longer
    // fit beside them.
    EXPECT_EQ(sha_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 55, 56 and 64 bytes: the padding's one-block and two-block cases.
    EXPECT_EQ(sha_hex(std::string(55, 'a')),
              "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    // 56 + 1 + 8 = 65 bytes, one over a block, so the length moves to a second block; with 55
    // bytes the sum is exactly 64.
    EXPECT_EQ(sha_hex(std::string(56, 'a')),
              "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
    // The data fills its block completely, so the second block is padding alone.
    EXPECT_EQ(sha_hex(std::string(64, 'a')),
              "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
    // 1,000,000 bytes are 15,625 whole blocks, followed by one that holds only padding.
    EXPECT_EQ(sha_hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Checksum, PowerAndProductModP) {
    // Exponents live modulo p - 1 and products modulo p. Each s below must stay at or under p - 1,
    // or the unsigned p - 1 - s would wrap.
    const uint64_t p = VALIDATE_PRIME;
    EXPECT_EQ(validate_checksum_pow(0), 1u);
    EXPECT_EQ(validate_checksum_pow(1), VALIDATE_BASE);
    EXPECT_EQ(validate_checksum_pow(p - 1), 1u);  // Fermat
    for (uint64_t s : {1ull, 12345ull, (1ull << 60) - 1, 0xABCDEF0123456ull}) {
        // The exponents sum to p - 1, so the two powers are inverses of each other and multiply to
        // 1.
        EXPECT_EQ(validate_mulmod(validate_checksum_pow(s), validate_checksum_pow(p - 1 - s)), 1u);
        EXPECT_EQ(validate_mulmod(validate_checksum_pow(s), validate_checksum_pow(3)),
                  validate_checksum_pow(s + 3));
    }
    // p - 1 is -1 modulo p, so its square is 1; these are also the largest reduced operands.
    EXPECT_EQ(validate_mulmod(p - 1, p - 1), 1u);
    // An operand at or above p must still come out reduced.
    EXPECT_EQ(validate_mulmod(~0ull, 1), ~0ull % p);
}

// A settings record as a finished run leaves it.
struct FinishedRun {
    ComputeSettings s;
    FinishedRun(uint64_t digits) {
        // Fields not assigned below stay zero, which the tests rely on: no swap disks, no
        // corrected errors and no failed timer check.
        std::memset(&s, 0, sizeof s);
        s.decimal_digits = digits;
        s.hex_digits = 0;
        // The thread count is a power of two: 2^3 gives the "8 threads" of the text.
        s.thread_exponent = 3;
        s.mode = MODE_RAM;
        // 26,214,400 / 1,048,576 = 25, printed as "25.0 MB".
        s.memory_needed = 26214400;
        s.algorithm = 0;
        s.name_long = (char*)"Pi";
        s.name_short = (char*)"Pi";
        s.algorithm_names = CONSTANT_NAME_TABLE[CONSTANT_PI].algorithm_names;
        // The stored time keeps its own newline, which is why the expected text has "\n\r\n" after
        // each time.
        std::strcpy(s.start_time_text, "Thu Dec 17 04:41:55 2026\n");
        std::strcpy(s.end_time_text, "Thu Dec 17 04:41:57 2026\n");
        // 8.0 / 2.5 gives 320.00 % utilization, and divided by 8 logical processors 40.00 %
        // efficiency.
        s.cpu_seconds = 8.0;
        s.wall_seconds = 2.5;
        // 7.0625 is exact in binary, so the expected "7.062" shows that the last digit is not
        // rounded up.
        s.total_seconds = 7.0625;
        std::strcpy(s.cpu_brand, "Test Processor");
        s.logical_processors = 8;
        s.physical_memory = 25274449920ull;
        s.cpu_hz_init = 2096065877;
        s.checks_valid = 1;
        // Position i (1-based) of the digits holds (i mod 10).
        uint64_t k = digits > 100 ? digits - 100 : 0, n = digits < 100 ? digits : 100;
        // k digits come before the stored tail, so index i is position k + i + 1. For 1,000,033
        // digits k is 999,933 and the first stored digit is that of position 999,934, a 4.
        for (uint64_t i = 0; i < n; i++) s.last_digits[i] = (char)('0' + (k + i + 1) % 10);
        s.last_digits[n] = 0;
    }
    // Builds afresh from the current fields on each call, so a test may change s between calls.
    // The text is copied before validate_text_free releases it.
    std::string text() {
        ValidationText v;
        validate_build_text(&v, &s);
        std::string t = v.text;
        EXPECT_EQ(v.decimal_digits, s.decimal_digits);
        EXPECT_STREQ(v.constant_name, "Pi");
        validate_text_free(&v);
        return t;
    }
};

// Returns what stands between the first a and the next b. A missing label gives a marker naming
// it, so the comparison fails readably; with no b after it, the rest of the text is returned.
std::string between(const std::string& t, const std::string& a, const std::string& b) {
    size_t i = t.find(a);
    if (i == std::string::npos) return "<missing " + a + ">";
    i += a.size();
    return t.substr(i, t.find(b, i) - i);
}

TEST(ValidationText, FixedLinesAndFormats) {
    FinishedRun r(1000033);
    std::string t = r.text();
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this prefix.
    EXPECT_EQ(t.rfind("Validation Version:  1.0\r\n\r\nProcessor(s):        Test Processor\r\n"
                      "Logical Cores:       8\r\nPhysical Memory:     25,274,449,920 ( ",
                      0),
              0u)
        << t;
    EXPECT_NE(t.find("CPU Frequency:       2,096,065,877\r\n\r\nProgram Version:     "), std::string::npos);
    EXPECT_NE(t.find("\r\nConstant:            Pi\r\nAlgorithm:           Chudnovsky Formula\r\n"
                     "Decimal Digits:      1,000,033\r\nHexdecimal Digits:   Disabled\r\n"
                     "Threading Mode:      8 threads\r\nComputation Mode:    Ram Only\r\n"
                     "Swap Disks:          0\r\nWorking Memory:      25.0 MB\r\n\r\n"
                     "Start Time:          Thu Dec 17 04:41:55 2026\n\r\n"
                     "End Time:            Thu Dec 17 04:41:57 2026\n\r\n\r\n"
                     "Computation Time:    2.500 seconds\r\nTotal Time:          7.062 seconds\r\n\r\n"
                     "CPU Utilization:         320.00 %\r\nMulti-core Efficiency:   40.00 %\r\n"),
              std::string::npos)
        << t;
    // Positions 999,951 .. 1,000,033: a full line closed by 1,000,000, then 33.
    EXPECT_NE(t.find("\r\nLast Digits:\r\n"
                     "1234567890 1234567890 1234567890 1234567890 1234567890  :  1,000,000\r\n"
                     "1234567890 1234567890 1234567890 123\r\n\r\n"
                     "Timer Sanity Check:      Passed\r\nFrequency Sanity Check:  Passed\r\n"
                     "ECC Recovered Errors:    0\r\n\r\n----\r\n\r\nChecksum:    "),
              std::string::npos)
        << t;
    // 13 is the length of the label with its four spaces. The checksum's 64 characters and one
    // line end must then close the text.
    size_t c = t.find("Checksum:    ") + 13;
    EXPECT_EQ(t.size(), c + 64 + 2);
    EXPECT_EQ(t.substr(c + 64), "\r\n");
    // validate_build_text stores the checksum in the settings record as well as in the text.
    EXPECT_EQ(t.substr(c, 64), std::string(r.s.checksum_text));
}

TEST(ValidationText, DigitLines) {
    // The last, partly filled line is shown with one full line of 50 before it, if there is one.
    // 101 digits give the line ending at 100 and then a single digit, while 100 digits give two
    // full lines. A space follows each complete group of ten, so 60 digits end in "1234567890 ".
    struct Case {
        uint64_t n;
        const char* lines;
    } cases[] = {
        {50, "1234567890 1234567890 1234567890 1234567890 1234567890  :  50\r\n"},
        {100, "1234567890 1234567890 1234567890 1234567890 1234567890  :  50\r\n"
              "1234567890 1234567890 1234567890 1234567890 1234567890  :  100\r\n"},
        {101, "1234567890 1234567890 1234567890 1234567890 1234567890  :  100\r\n1\r\n"},
        {7, "1234567\r\n"},
        {60, "1234567890 1234567890 1234567890 1234567890 1234567890  :  50\r\n1234567890 \r\n"},
        {0, ""},
    };
    for (const Case& c : cases) {
        FinishedRun r(c.n);
        EXPECT_EQ(between(r.text(), "Last Digits:\r\n", "\r\nTimer Sanity"), c.lines) << c.n;
    }
}

// Times and percentages: truncated decimals, and a zero time or processor
// count gives "Not Available" instead of a division by zero.
TEST(ValidationText, TimesAndPercentages) {
    // First row: 2.5 / 1234.25 is 0.2025 %, cut to 0.20, and an eighth of it is 0.0253 %, cut to
    // 0.02. With 0 processors only the efficiency is lost, as utilization does not divide by the
    // count. In the last row no divisor is zero, but the ratio of 1e60 is also given as "Not
    // Available".
    struct Case {
        double cpu, wall, total;
        uint64_t cores;
        const char *comp, *tot, *util, *eff;
    } cases[] = {
        {2.5, 1234.25, 2.5, 8, "1,234.250", "2.500", "0.20 %", "0.02 %"},
        {754.5 * 0.01, 1.0, 7.0625, 1, "1.000", "7.062", "754.50 %", "754.50 %"},
        {0.500625, 1.0, 1.0, 1, "1.000", "1.000", "50.06 %", "50.06 %"},
        {0.0, 3.0, 3.0, 8, "3.000", "3.000", "Not Available", "Not Available"},
        {5.0, 0.0, 0.0, 8, "0.000", "0.000", "Not Available", "Not Available"},
        {5.0, 1.0, 1.0, 0, "1.000", "1.000", "500.00 %", "Not Available"},
        {1e30, 1e-30, 1.0, 4, "0.000", "1.000", "Not Available", "Not Available"},
    };
    for (const Case& c : cases) {
        FinishedRun r(1000);
        r.s.cpu_seconds = c.cpu;
        r.s.wall_seconds = c.wall;
        r.s.total_seconds = c.total;
        r.s.logical_processors = c.cores;
        std::string t = r.text();
        EXPECT_EQ(between(t, "Computation Time:    ", " seconds"), c.comp);
        EXPECT_EQ(between(t, "Total Time:          ", " seconds"), c.tot);
        EXPECT_EQ(between(t, "CPU Utilization:         ", "\r\n"), c.util) << c.cpu << " " << c.wall;
        EXPECT_EQ(between(t, "Multi-core Efficiency:   ", "\r\n"), c.eff) << c.cores;
    }
}

TEST(ValidationText, UnknownValuesAndModes) {
    FinishedRun r(1000);
    // An empty brand or a zero in the next three fields stands for a value that could not be
    // found.
    r.s.cpu_brand[0] = 0;
    r.s.logical_processors = 0;
    r.s.physical_memory = 0;
    r.s.cpu_hz_init = 0;
    // With checks_valid at 0 both sanity lines read "N/A", whatever the failure flags hold.
    r.s.checks_valid = 0;
    r.s.hex_digits = 831;
    r.s.corrected_errors = 12;
    std::string t = r.text();
    EXPECT_EQ(between(t, "Processor(s):        ", "\r\n"), "Unable to Detect");
    EXPECT_EQ(between(t, "Logical Cores:       ", "\r\n"), "Unable to Detect");
    EXPECT_EQ(between(t, "Physical Memory:     ", "\r\n"), "Unable to Detect");
    EXPECT_EQ(between(t, "CPU Frequency:       ", "\r\n"), "Unable to Detect");
    EXPECT_EQ(between(t, "Hexdecimal Digits:   ", "\r\n"), "831");
    EXPECT_EQ(between(t, "Timer Sanity Check:      ", "\r\n"), "N/A");
    EXPECT_EQ(between(t, "Frequency Sanity Check:  ", "\r\n"), "N/A");
    EXPECT_EQ(between(t, "ECC Recovered Errors:    ", "\r\n"), "12");
    // Once the checks are valid, each line follows its own flag: only the timer line turns to
    // "Failed".
    r.s.checks_valid = 1;
    r.s.timer_check_failed = 1;
    t = r.text();
    EXPECT_EQ(between(t, "Timer Sanity Check:      ", "\r\n"), "Failed");
    EXPECT_EQ(between(t, "Frequency Sanity Check:  ", "\r\n"), "Passed");
    // Swap disks: as stored in modes 0 and 1; a count of 0 reads 1 in swap modes.
    struct M {
        uint32_t mode;
        uint64_t disks;
        const char* text;
    } modes[] = {{0, 0, "0"}, {1, 3, "3"}, {2, 0, "1"}, {3, 0, "1"}, {3, 4, "4"}};
    for (const M& m : modes) {
        r.s.mode = m.mode;
        r.s.swap_disk_count = m.disks;
        t = r.text();
        EXPECT_EQ(between(t, "Swap Disks:          ", "\r\n"), m.text) << m.mode;
        // MODE_NAMES holds wide strings. The iterator pair narrows them character by character,
        // which keeps ASCII names intact.
        EXPECT_EQ(between(t, "Computation Mode:    ", "\r\n"), std::string(MODE_NAMES[m.mode], MODE_NAMES[m.mode] + std::wcslen(MODE_NAMES[m.mode])));
    }
}

// The signed bytes run up to and including the first "----", so no earlier line may contain four
// dashes.
std::string signed_part(const std::string& t) { return t.substr(0, t.find("----") + 4); }
std::string checksum_of(const std::string& t) { return t.substr(t.find("Checksum:    ") + 13, 64); }

// The checksum is passed without a length, so sum must keep its 64 characters.
bool check(const std::string& body, const std::string& sum) {
    return validate_check_bytes(body.data(), body.size(), sum.data());
}

// An untouched text passes; a change to any byte of lines 1-26 or to any
// checksum character the check reads fails. Character 33 (the top bits of
// A2) and 49-64 are not read.
TEST(Checksum, DetectsEveryEdit) {
    FinishedRun r(1000033);
    std::string t = r.text();
    std::string body = signed_part(t), sum = checksum_of(t);
    // Without this passing baseline, the failures expected below would prove nothing.
    ASSERT_TRUE(check(body, sum));
    for (size_t i = 0; i < body.size(); i++) {
        std::string edited = body;
        // Flipping the lowest bit changes the byte whatever its value, so no edit is a no-op.
        edited[i] ^= 0x01;
        EXPECT_FALSE(check(edited, sum)) << "byte " << i;
    }
    for (size_t i = 0; i < 64; i++) {
        std::string edited = sum;
        // Picks a digit that differs from the present one and is still valid hexadecimal, so the
        // check fails on the value and not on the form.
        edited[i] = edited[i] == '7' ? '8' : '7';
        // i counts from 0, so character 33 is i = 32; the check reads 0 to 31 and 33 to 47.
        bool read = i < 32 || (i > 32 && i < 48);
        EXPECT_EQ(check(body, edited), !read) << "character " << i + 1;
    }
    // Two texts from the same settings carry different salts; both pass.
    std::string t2 = r.text();
    EXPECT_NE(checksum_of(t2), sum);
    EXPECT_TRUE(check(signed_part(t2), checksum_of(t2)));
}

// A run whose digits were wrong keeps its computed digits in the file: the
// text never shows the expected ones.
TEST(ValidationText, KeepsTheComputedDigits) {
    FinishedRun r(1048576);
    // Offset 90 is the last ten of the 100 stored digits, positions 1,048,567 to 1,048,576. The
    // final line shows 26 digits, of which the first 16 keep the pattern and the last ten are
    // zeros.
    std::memcpy(r.s.last_digits + 90, "0000000000", 10);  // the true tail is 1637429204
    std::string t = r.text();
    EXPECT_NE(t.find("  :  1,048,550\r\n1234567890 1234560000 000000\r\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("1637429204"), std::string::npos);
}

TEST(ValidationFile, NameAndBytes) {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and dir points
    // into made.
    std::string made = test_scratch_prefix("bench") + "XXXXXX";
    const char* dir = mkdtemp(made.data());
    ASSERT_NE(dir, nullptr);
    // validate_write_file takes no path and writes to the current directory, so the whole process
    // moves into the scratch directory and back.
    std::string old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // One name without a thousands separator and one with two.
    for (uint64_t n : {999ull, 1000000ull}) {
        FinishedRun r(n);
        ValidationText v;
        validate_build_text(&v, &r.s);
        std::string name = n == 999 ? "Validation - Pi - 999.txt" : "Validation - Pi - 1,000,000.txt";
        {
            std::ofstream stale(name);
            stale << std::string(5000, 'x');  // replaced, not appended to
        }
        validate_write_file(&v);
        // Binary mode keeps the "\r\n" pairs as they are on disk.
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str(), std::string(v.text)) << name;
        validate_text_free(&v);
    }
    // Leave the directory before deleting it, so that later tests do not run in a removed one.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

}  // namespace
