// Clock checks, the last-digits key, the summary printers and the write test
// of a directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bignum/bignum.h"
#include "frontend/frontend.h"
#include "harness/emulator.h"
#include "harness/resident.h"
#include "harness/scratch.h"

namespace {

// Checks how a run is timed, how the summary's numbers are formed, whether a directory can be
// written to, and how much memory is resident when computing begins. Most tests call one frontend
// function directly; the last one configures a small square root and runs it whole. Tests that
// touch the disk work in a TempDir, which is removed when the test ends. The run test takes its
// reading through a process-wide hook, installed just before the run and cleared after it.
TEST(ClockCheck, FrequencyTolerance) {
    // The tolerance is relative: a gap of 4.5 MHz passes at 5 GHz (0.09%) but not at 100 MHz
    // (4.5%), and at 3 GHz 0.1% passes while 0.133% does not. One zero frequency counts as no
    // difference, two zeros as a difference.
    struct Case {
        uint64_t a, b;
        bool differs;
    } cases[] = {
        {3000000000, 3003000000, false},
        {3000000000, 3004000001, true},
        {5000000000, 5004500000, false},
        {100000000, 104500000, true},
        {0, 0, true},
        {0, 3000000000, false},
        {3000000000, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clock_frequency_differs(c.a, c.b), c.differs) << c.a << " " << c.b;
}

TEST(ClockCheck, MeasurementIsStable) {
    uint64_t a = clock_measure_hz(), b = clock_measure_hz();
    EXPECT_GT(a, 100000000u);
    EXPECT_LT(a, 10000000000u);
    // The readings are unsigned, so the smaller is taken from the larger; a plain a - b would wrap
    // to a huge value whenever b is higher.
    EXPECT_LT((double)(a > b ? a - b : b - a) / (double)a, 0.05);
}

TEST(ClockCheck, PhasesAndTheRunCheck) {
    ComputeSettings s;
    settings_init(nullptr, &s);
    clock_check_start(&s);
    // volatile keeps the compiler from dropping the loop, which must take measurable time for wall
    // to exceed zero.
    volatile double x = 0;
    for (int i = 0; i < 20000000; i++)
        x = x + 1e-9 * i;
    clock_accumulate(&s); // a digit writer's pause...
    double wall = s.wall_seconds;
    usleep(200000);
    clock_mark_start(&s); // ...and resume: the sleep is not computation
    clock_check_end(&s);
    EXPECT_GT(wall, 0.0);
    EXPECT_LT(s.wall_seconds - wall, 0.1);
    // The counter spans the whole stretch from start to end, the 200 ms sleep included, whereas
    // wall_seconds leaves the pause out.
    EXPECT_GT(s.run_seconds_counter, 0.2);
    EXPECT_NEAR(s.run_seconds_clock, s.run_seconds_counter, 0.05);
    EXPECT_EQ(s.timer_check_failed, 0u);
    settings_destroy(&s);
}

TEST(RunSummary, LastDigitsKey) {
    ComputeSettings s;
    std::memset(&s, 0, sizeof s);
    std::strcpy(s.last_digits, "0123");
    // Each decimal character becomes one hexadecimal digit of the key, so 0123 gives 0x123 and
    // sixteen characters fill the 64 bits.
    EXPECT_EQ(run_last_digits_key(&s), 0x123u);
    std::memset(s.last_digits, '1', 84);
    std::memcpy(s.last_digits + 84, "9876543210123456", 17);
    uint64_t key = run_last_digits_key(&s);
    std::memset(s.last_digits, '7', 84);
    EXPECT_EQ(run_last_digits_key(&s), key) << "only the last 16 digits count";
    EXPECT_EQ(key, 0x9876543210123456u);
    s.last_digits[0] = 0;
    EXPECT_EQ(run_last_digits_key(&s), 0u);
}

TEST(RunSummary, NumberPrintersCountCharacters) {
    EXPECT_EQ(run_print_u64(0), 1u);
    EXPECT_EQ(run_print_u32(4294967295u), 10u);
    EXPECT_EQ(run_print_u64(18446744073709551615ull), 20u);
}

TEST(RunSummary, BenchmarkTables) {
    EXPECT_EQ(BENCH_PI_SIZES[2].decimal_digits, 100000000u);
    EXPECT_EQ(BENCH_PI_SIZES[2].last_digits, 187751592);
    uint32_t listed = 0;
    while (BENCH_PI_SIZES[listed].decimal_digits)
        listed++;
    EXPECT_EQ(listed, BENCH_PI_LISTED_ROWS);
    EXPECT_EQ(DUOPI_LAST_DIGITS[20], 1637429204);
    EXPECT_EQ(DUOPI_LAST_DIGITS[37], 4195937134);
    EXPECT_EQ(DUOPI_LAST_DIGITS[38], -1);
}

// A directory of its own under the test's working directory.
struct TempDir {
    std::string path;
    TempDir() {
        std::string name = test_scratch_prefix("frontend") + "XXXXXX";
        path = mkdtemp(name.data());
    }
    ~TempDir() {
        // Write permission comes back first: a test that stops early can leave the directory
        // read-only, and rm could not then remove the entries in it.
        std::string cmd = "chmod -R u+w '" + path + "'; rm -rf '" + path + "'";
        (void)!system(cmd.c_str());
    }
};

std::wstring widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

TEST(SettingsPath, WritableDirectoryLeavesNothingBehind) {
    TempDir d;
    EXPECT_EQ(settings_test_path(nullptr, widen(d.path).c_str()), 0);
    EXPECT_EQ(settings_test_path(nullptr, widen(d.path + "/").c_str()), 0);
    EXPECT_FALSE(exists(d.path + "/pathcheck.tqp"));
    EXPECT_FALSE(exists(d.path + "/pathcheck1.tqp"));
}

TEST(SettingsPath, UsersOwnCheckFileIsNeverTouched) {
    TempDir d;
    std::string mine = d.path + "/pathcheck.tqp";
    FILE* f = fopen(mine.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("precious", f);
    fclose(f);
    EXPECT_EQ(settings_test_path(nullptr, widen(d.path).c_str()), 0);
    f = fopen(mine.c_str(), "rb");
    ASSERT_NE(f, nullptr) << "the user's file was deleted";
    char text[16] = {0};
    fread(text, 1, sizeof text - 1, f);
    fclose(f);
    EXPECT_STREQ(text, "precious");
    EXPECT_FALSE(exists(d.path + "/pathcheck1.tqp"));
}

TEST(SettingsPath, UnwritableAndMissingDirectoriesAreRefused) {
    TempDir d;
    EXPECT_EQ(settings_test_path(nullptr, widen(d.path + "/missing").c_str()), 1);
    if (geteuid() != 0) { // root writes anywhere
        chmod(d.path.c_str(), 0555);
        EXPECT_EQ(settings_test_path(nullptr, widen(d.path).c_str()), 1);
        chmod(d.path.c_str(), 0755);
    }
    // Nothing can be created under /proc, even by root, so this refusal is tested for every user.
    EXPECT_EQ(settings_test_path(nullptr, L"/proc/tq_no_such_dir"), 1);
}

TEST(SettingsPath, OutputPathSetter) {
    TempDir d;
    ComputeSettings s;
    settings_init(nullptr, &s);
    EXPECT_STREQ(settings_set_output_path(nullptr, &s, L"/proc/tq_no_such_dir"),
                 L"Unable to write to path.");
    EXPECT_EQ(s.output_path, nullptr);
    EXPECT_EQ(settings_set_output_path(nullptr, &s, widen(d.path).c_str()), nullptr);
    // The wide string passed to the setter was a temporary and is gone by now, so this comparison
    // needs the record to hold its own copy.
    EXPECT_EQ(std::wstring(s.output_path), widen(d.path));
    EXPECT_EQ(settings_set_output_path(nullptr, &s, nullptr), nullptr); // the current directory
    EXPECT_EQ(s.output_path, nullptr);
    settings_destroy(&s);
}

uint64_t resident_at_first_product = 0;

// Hands code back unchanged, so the hook does not alter the product. Only the first reading is
// kept, with zero meaning none yet.
int64_t note_first_product(uint32_t, int64_t code) {
    if (resident_at_first_product == 0) resident_at_first_product = resident_bytes();
    return code;
}

// The run's pool is in hand before the computation is timed: at its first
// product every page of a 384 MiB pool is resident. A commit still going on
// beside the computation would be some 300 MiB short there.
TEST(RunPool, ResidentWhenTheComputationStarts) {
    if (test_under_emulator()) GTEST_SKIP() << "qemu-user populates nothing";
    TempDir d;
    ComputeSettings s;
    settings_init(nullptr, &s);
    // The constant comes before the radicand: with another constant selected, the radicand setter
    // leaves the parameter alone.
    settings_set_constant(nullptr, &s, 0);
    ASSERT_EQ(settings_set_sqrt_radicand(nullptr, &s, 2), nullptr);
    ASSERT_EQ(settings_set_digits(&s, 200000), nullptr);
    ASSERT_EQ(settings_set_thread_exponent(&s, 0), nullptr);
    ASSERT_EQ(settings_set_output_path(nullptr, &s, widen(d.path).c_str()), nullptr);
    const uint64_t pool = 384ull << 20;
    s.working_memory = pool - s.overhead_bytes;
    uint64_t before = resident_bytes();
    mul_counted_fault_hook = note_first_product;
    run_computation(&s);
    mul_counted_fault_hook = nullptr;
    // Zero means the hook never ran; the unsigned subtraction below would then wrap to a huge
    // number and pass.
    ASSERT_NE(resident_at_first_product, 0u);
    // The kernel's resident count may lag by a few hundred pages.
    EXPECT_GE(resident_at_first_product - before, pool - (2u << 20));
    EXPECT_TRUE(exists(d.path + "/Sqrt(2) - Dec - Newton.txt"));
    settings_destroy(&s);
}

} // namespace
