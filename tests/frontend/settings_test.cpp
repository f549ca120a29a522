// The settings record: defaults, setters and their refusals, normalisation.
#include <gtest/gtest.h>

#include <cwchar>

#include "frontend/frontend.h"

namespace {

// Pins down how the settings record keeps its dependent fields in step with the digit count,
// constant, mode and output format. A test takes a record from Settings, which initialises it and
// frees it even when an ASSERT returns early. It then goes one of two ways: through a setter,
// which returns null or a refusal text, or by writing fields directly and calling
// settings_normalize, which corrects values that do not fit together. Many cases sit in pairs on
// either side of a limit.
struct Settings {
    ComputeSettings s;
    Settings() { settings_init(nullptr, &s); }
    ~Settings() { settings_destroy(&s); }
};

TEST(Settings, FreshRecordHoldsTheWorkedFigures) {
    Settings r;
    const ComputeSettings& s = r.s;
    EXPECT_EQ(s.decimal_digits, 50000000u);
    // Hexadecimal digits are the decimal count times log16(10), rounded up: 50,000,000 x 0.830482
    // is about 41,524,101.2, giving 41,524,102. The word count fits that figure divided by 8,
    // rounded down, plus 2: 5,190,512 + 2.
    EXPECT_EQ(s.hex_digits, 41524102u);
    EXPECT_EQ(s.precision_words, 5190514u);
    EXPECT_EQ(s.twiddle_bytes, 100663296u);
    EXPECT_EQ(s.overhead_bytes, 1048576u);
    EXPECT_EQ(s.memory_needed, s.twiddle_bytes + s.working_memory + s.overhead_bytes +
                                   settings_process_bytes(s.thread_exponent));
    EXPECT_GT(s.working_memory, 0u);
    EXPECT_EQ(s.mode, 1u);
    EXPECT_EQ(s.output_format, 0u);
    EXPECT_EQ(s.io_buffer_per_disk, 4096u);
    EXPECT_EQ(s.min_io_size, 2097152u);
    EXPECT_EQ(s.constant_id, 3u);
    EXPECT_STREQ(s.output_name_dec, L"Pi - Dec - Chudnovsky");
    EXPECT_STREQ(s.output_name_hex, L"Pi - Hex - Chudnovsky");
    EXPECT_STREQ(s.name_short, "Pi");
    EXPECT_EQ(s.last_digits[0], 0) << "no stale bytes before a writer fills it";
    EXPECT_EQ(s.corrected_errors, 0u);
    EXPECT_EQ(s.checks_valid, 1u);
    EXPECT_GT(s.cpu_hz_init, 0u);
    EXPECT_GT(s.cpu_hz_nominal, 0u) << "a machine without a nominal frequency still gets one";
    EXPECT_EQ(s.cpu_hz_start, s.cpu_hz_init);
    EXPECT_LE(s.thread_exponent, 8u);
    EXPECT_GE(s.logical_processors, 1u);
    EXPECT_NE(s.cpu_brand[0], ' ');
}

TEST(Settings, DigitCountsAndTheirLimits) {
    Settings r;
    ComputeSettings& s = r.s;
    EXPECT_STREQ(settings_set_digits(&s, 27), L"# of digits is out of range");
    // The refused 27 digits are 23 hexadecimal digits, and 23 / 8 + 2 gives 4 words, so a caller
    // cannot count on the earlier values after a refusal.
    EXPECT_EQ(s.precision_words, 4u) << "a refusal leaves the refused values";
    EXPECT_EQ(settings_set_digits(&s, 28), nullptr);
    EXPECT_EQ(s.hex_digits, 24u);
    EXPECT_EQ(s.precision_words, 5u);
    EXPECT_EQ(s.io_buffer_per_disk, 262144u);
    EXPECT_STREQ(settings_set_digits(&s, s.digit_limit + 1), L"# of digits is out of range");
    EXPECT_EQ(settings_set_digits(&s, s.digit_limit), nullptr);

    // A digit count turns hexadecimal output on again; normalisation keeps it off.
    s.hex_digits = 0;
    settings_normalize(&s);
    EXPECT_EQ(s.hex_digits, 0u);
    EXPECT_EQ(settings_set_digits(&s, 1000), nullptr);
    EXPECT_EQ(s.hex_digits, 831u);
}

TEST(Settings, DigitLimitClampResetsTheSwapBuffers) {
    Settings r;
    ComputeSettings& s = r.s;
    s.io_buffer_per_disk = 1 << 30;
    s.min_io_size = 1 << 20;
    // Written directly because the setter would refuse this count. Normalisation lowers it to the
    // limit and also replaces both buffer sizes set above.
    s.decimal_digits = s.digit_limit + 12345;
    settings_normalize(&s);
    EXPECT_EQ(s.decimal_digits, s.digit_limit);
    EXPECT_EQ(s.io_buffer_per_disk, 262144u);
    EXPECT_EQ(s.min_io_size, 2097152u);
}

TEST(Settings, ThreadExponentAndModeRefusals) {
    Settings r;
    ComputeSettings& s = r.s;
    EXPECT_STREQ(settings_set_thread_exponent(&s, 9), L"Thread Limit Exceeded");
    EXPECT_EQ(settings_set_thread_exponent(&s, 8), nullptr);
    EXPECT_EQ(s.thread_exponent, 8u);

    // Mode 2 needs 50,000,000 digits and mode 3 needs 100,000,000; one digit fewer is refused.
    // Mode 1 is accepted below both limits.
    struct Case {
        uint64_t digits;
        uint32_t mode;
        bool accepted;
    } cases[] = {{49999999, 2, false},
                 {49999999, 1, true},
                 {50000000, 2, true},
                 {99999999, 3, false},
                 {100000000, 3, true}};
    for (const Case& c : cases) {
        ASSERT_EQ(settings_set_digits(&s, c.digits), nullptr);
        // Back to mode 1, so that a case does not start from the mode the previous one left.
        ASSERT_EQ(settings_set_mode(&s, 1), nullptr);
        const wchar_t* m = settings_set_mode(&s, c.mode);
        EXPECT_EQ(m == nullptr, c.accepted) << c.digits << " digits, mode " << c.mode;
        if (m) {
            EXPECT_STREQ(m, L"Computation size is too small for swap");
        }
    }
}

TEST(Settings, ModeIsCappedBySize) {
    Settings r;
    ComputeSettings& s = r.s;
    ASSERT_EQ(settings_set_digits(&s, 100000000), nullptr);
    ASSERT_EQ(settings_set_mode(&s, 3), nullptr);
    // Changing the count directly leaves mode 3 in a record too small for it. Normalisation then
    // lowers the mode only as far as needed: to 2 here, and to 1 below 50,000,000 digits.
    s.decimal_digits = 99999999;
    settings_normalize(&s);
    EXPECT_EQ(s.mode, 2u);
    s.decimal_digits = 49999999;
    settings_normalize(&s);
    EXPECT_EQ(s.mode, 1u);
    s.mode = 0;
    settings_normalize(&s);
    EXPECT_EQ(s.mode, 0u) << "mode 0 stays at any size";
}

TEST(Settings, SqrtRadicandNamesAndPerfectSquares) {
    Settings r;
    ComputeSettings& s = r.s;
    // Another constant: only the output names are rebuilt.
    EXPECT_EQ(settings_set_sqrt_radicand(nullptr, &s, 4), nullptr);
    EXPECT_EQ(s.parameter, 0u);

    s.parameter = 2;
    settings_set_constant(nullptr, &s, 0);
    // 65536 is 256 squared, and 4294836225 is 65535 squared, the largest square that fits 32 bits.
    // A refused radicand is stored all the same.
    for (uint32_t n : {0u, 1u, 4u, 65536u, 4294836225u}) {
        EXPECT_STREQ(settings_set_sqrt_radicand(nullptr, &s, n),
                     L"This number is a perfect square.")
            << n;
        EXPECT_EQ(s.parameter, n);
    }
    EXPECT_EQ(settings_set_sqrt_radicand(nullptr, &s, 2), nullptr);
    EXPECT_STREQ(s.name_long, "Square Root of 2");
    EXPECT_STREQ(s.name_short, "Sqrt(2)");
    EXPECT_STREQ(s.name_wide, L"Sqrt(2)");
    EXPECT_STREQ(s.output_name_dec, L"Sqrt(2) - Dec - Newton");
    EXPECT_STREQ(s.output_name_hex, L"Sqrt(2) - Hex - Newton");
    EXPECT_EQ(settings_set_sqrt_radicand(nullptr, &s, 4294967295u), nullptr);
    EXPECT_STREQ(s.name_short, "Sqrt(4294967295)");
}

TEST(Settings, ConstantAndAlgorithmNames) {
    Settings r;
    ComputeSettings& s = r.s;
    settings_set_constant(nullptr, &s, 8);
    settings_set_algorithm(nullptr, &s, 1);
    EXPECT_STREQ(s.output_name_hex, L"Zeta(3) - Hex - Amdeberhan-Zeiberger 1");
    settings_set_constant(nullptr, &s, 10);
    EXPECT_EQ(s.algorithm, 0u) << "a new constant starts at its first algorithm";
    settings_set_algorithm(nullptr, &s, 2);
    EXPECT_STREQ(s.output_name_dec, L"Euler's Constant - Dec - ");
    EXPECT_STREQ(s.output_name_hex, L"Euler's Constant - Hex - ");

    // Algorithm counts per constant.
    const uint32_t ids[] = {0, 1, 2, 3, 4, 5, 8, 9, 10};
    const uint32_t counts[] = {1, 1, 3, 2, 3, 3, 2, 2, 3};
    for (int i = 0; i < 9; i++) {
        uint32_t n = 0;
        for (const wchar_t* const* p = CONSTANT_NAME_TABLE[ids[i]].algorithm_names; *p; p++)
            n++;
        uint32_t m = 0;
        for (const wchar_t* const* p = CONSTANT_NAME_TABLE[ids[i]].algorithm_menu; *p; p++)
            m++;
        EXPECT_EQ(n, counts[i]) << "id " << ids[i];
        EXPECT_EQ(m, counts[i]) << "id " << ids[i];
        EXPECT_LE(CONSTANT_NAME_TABLE[ids[i]].digit_limit, DIGIT_LIMIT_CAP);
    }
}

TEST(Settings, EulerParameterFollowsThePrecision) {
    Settings r;
    ComputeSettings& s = r.s;
    settings_set_constant(nullptr, &s, 10);
    // The parameter steps from 5 to 6 between H = 85 and 86, and from 6 to 7 between 177 and 178.
    // H is rounded up: 103 x 0.830482 = 85.54 gives 86.
    struct Case {
        uint64_t digits;
        uint32_t a;
    } cases[] = {{102, 5}, {103, 6}, {213, 6}, {214, 7}}; // H = 85, 86, 177, 178
    for (const Case& c : cases) {
        ASSERT_EQ(settings_set_digits(&s, c.digits), nullptr);
        EXPECT_EQ(s.parameter, c.a) << c.digits << " digits, H = " << s.hex_digits;
        s.hex_digits = 0; // the same H whether hexadecimal output is on or off
        settings_normalize(&s);
        EXPECT_EQ(s.parameter, c.a);
    }
}

TEST(Settings, OutputFormatNormalisation) {
    Settings r;
    ComputeSettings& s = r.s;
    // A split that is not below the digit count turns into this all-ones value, and the value
    // itself falls to 0 under 1,048,576 digits. With hexadecimal output on, the smaller
    // hexadecimal count decides, otherwise the decimal one.
    const uint64_t ONE = ~(uint64_t)0;
    struct Case {
        uint64_t digits;
        bool hex;
        uint64_t format_in, format_out;
    } cases[] = {
        {1048575, false, ONE, 0},
        {1048576, false, ONE, ONE},
        {1262610, true, ONE, 0},         // 1,048,575 hexadecimal digits
        {1262611, true, ONE, ONE},       // 1,048,576
        {50000000, true, 41524102, ONE}, // split equal to the hexadecimal count
        {50000000, true, 41524101, 41524101},
        {50000000, false, 49999999, 49999999},
        {50000000, false, 50000000, ONE},
        {5000000, true, 10000000, ONE},
    };
    for (const Case& c : cases) {
        s.decimal_digits = c.digits;
        // The 1 merely switches hexadecimal output on; the expected results depend on the real
        // count, which has to come from the decimal digits.
        s.hex_digits = c.hex ? 1 : 0;
        s.output_format = c.format_in;
        settings_normalize(&s);
        EXPECT_EQ(s.output_format, c.format_out) << c.digits << " digits, hex " << c.hex;
    }
}

TEST(Settings, HexDigitRoundTrips) {
    for (uint64_t n : {24ull, 41524102ull, 1048576ull, 1999999ull}) {
        // The cast rounds down and the way back rounds up, which restores n: 24 gives 28.9, cut to
        // 28, and 28 x 0.830482 = 23.25 goes up to 24.
        uint64_t d = (uint64_t)((double)n * HEX_TO_DIGITS);
        EXPECT_EQ(settings_hex_digits_of(d), n) << n;
    }
    EXPECT_EQ(settings_hex_digits_of(28), 24u);
    EXPECT_EQ(settings_precision_of(50000000), 5190514u);
}

TEST(Settings, DefaultThreadExponentCoversEveryProcessor) {
    uint32_t k = settings_default_thread_exponent();
    EXPECT_LE(k, 8u);
    Settings r;
    uint64_t p = r.s.logical_processors;
    // k has to be the smallest exponent that covers the processors: 12 of them need k = 4, since
    // 16 is enough and 8 is not. Above 256 processors the cap of 8 cannot cover them, so the check
    // is left out.
    if (p <= 256) {
        EXPECT_GE(1ull << k, p);
        if (k > 0) {
            EXPECT_LT(1ull << (k - 1), p);
        }
    }
}

TEST(Settings, VerificationMismatchIsAFailedRunNotASuccess) {
    Settings r;
    // The exit code is global to the process, so it is cleared before the first verdict and again
    // at the end; the 1 from the mismatch would otherwise remain for later tests.
    run_exit_code = 0;
    run_verify_verdict(&r.s, 0x1234, 0x1234);
    EXPECT_EQ(r.s.verification_failed, 0u);
    EXPECT_EQ(run_exit_code, 0);
    run_verify_verdict(&r.s, 0x1234, 0x1235);
    EXPECT_EQ(r.s.verification_failed, 1u);
    EXPECT_EQ(run_exit_code, 1) << "a failed verification must not end as a success";
    run_exit_code = 0;
}

} // namespace
