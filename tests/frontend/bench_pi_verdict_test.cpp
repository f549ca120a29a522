// Benchmark Pi's verdict on the last ten digits of its result file: right
// digits pass, right digits with corrected product errors fail as a benchmark,
// and a file whose last digits are wrong fails with the hardware warning; a
// failed verdict makes the program's exit code 1.
#include "output/output_test_util.h"
#include "frontend/frontend.h"

TEST(BenchPiVerdict, LastTenDigitsDecide) {
    const std::string d = test_dir();
    // The first 2^20 digits of Pi end in 1637429204.
    const int64_t expected = 1637429204;
    const char* failed = "Benchmark Failed. The digits are not correct. Please check your hardware.";
    struct Case {
        std::string tail;
        uint64_t corrected;
        const char* text;
        bool success;
    } cases[] = {
        {"5751637429204", 0, "\nBenchmark Successful. The digits appear to be OK.", true},
        {"5751637429204", 2, "The digits are correct, but errors were detected and fixed via ECC.", false},
        {"5751637429205", 0, failed, false},  // the last digit
        {"5752637429204", 0, failed, false},  // the tenth digit from the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        write_file(d + "Pi - Dec - Chudnovsky.txt", "3.14159" + c.tail);
        auto verdict = [&] {
            std::filesystem::current_path(d);
            ComputeSettings s{};
            s.corrected_errors = c.corrected;
            bench_pi_verdict(&s, expected, true);
            std::fflush(stdout);
            std::_Exit(run_exit_code);
        };
        EXPECT_EXIT_OUTPUT(verdict(), "", c.success ? 0 : 1, c.text);
        std::string out = read_file(d + "stdout.txt");
        EXPECT_EQ(out.find("Benchmark Successful") != std::string::npos, c.success) << out;
    }
}
