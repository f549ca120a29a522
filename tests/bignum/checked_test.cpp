// Checked products: the precision rule, the retry protocol with injected
// faults (count, reports, third-failure end, hardware error when counting is
// off), mul_checked and the BigInt products.
#include <cstdio>
#include <thread>

#include "bignum/bignum.h"
#include "numbers.h"

namespace {


// Runs the checked products against ref_multiply while a hook makes chosen attempts report a
// fault. The hook, its limit fail_until and mul_error_count are shared by the whole process, so
// the fixture sets them before each test and clears the hook and count afterwards. A test sets
// fail_until just before a product, then looks at the words, the console text and the count. Cases
// that must end the program run in a death test's child, through helpers that arm the hook
// themselves.
Words words_of(const Mantissa& m) { return Words(m.words, m.words + m.length); }


// Fails attempts below `fail_until`; counts the calls.
std::atomic<uint32_t> fail_until{0};
std::atomic<uint32_t> hook_calls{0};
// Attempts count from 0 for each product, so fail_until = 1 fails the first try only and 3 fails
// all three. Other attempts keep their real code, so a genuine fault still shows.
int64_t failing_hook(uint32_t attempt, int64_t code) {
    hook_calls++;
    return attempt < fail_until.load() ? MUL_FAULT : code;
}

struct Checked : ::testing::Test {
    void SetUp() override {
        mul_error_count = 0;
        fail_until = 0;
        hook_calls = 0;
        mul_fault_hook = failing_hook;
    }
    void TearDown() override {
        // Tests outside this fixture must not run with injected faults.
        mul_fault_hook = nullptr;
        mul_error_count = 0;
    }
};

TEST_F(Checked, PrecisionRuleOfFloatProducts) {
    std::mt19937_64 rng(test_seed());
    for (uint64_t la : {10, 100, 400}) {
        Words a = make_operand(rng, la, Pattern::Random), b = make_operand(rng, la, Pattern::Random);
        // A nonzero top word gives each operand its full length of la words.
        a.back() |= 1u << 31;
        b.back() |= 1;
        BigFloat x = float_of(a, 3, 1), y = float_of(b, -7, 0), r{};
        const uint64_t p = la / 2;  // 10 words at p = 5 drop 12
        bigfloat_multiply(nullptr, &x, &y, &r, p, 0);
        // The precision plus three extra words are kept: la = 100 and p = 50 keep 53 of 200 words
        // and drop 147.
        const uint64_t cut = 2 * la - (p + 3);
        // Exponents count words, so each dropped low word raises the result's exponent by one.
        EXPECT_EQ(r.exponent, 3 - 7 + (int64_t)cut);
        EXPECT_EQ(r.sign, 0u);
        Words full = ref_multiply(a, b);
        Words top = trimmed(Words(full.begin() + cut, full.end()));
        Words got = words_of(r.mantissa);
        ASSERT_EQ(got.size(), top.size());
        // The kept words are exact or a few units low (cut beyond an operand).
        EXPECT_EQ(Words(got.begin() + 1, got.end()), Words(top.begin() + 1, top.end()));
        // The subtraction is unsigned: a kept word above the exact one would wrap to a huge value
        // and fail too.
        EXPECT_LE(top[0] - got[0], 2u);
        mantissa_release(&r.mantissa);
        // A precision of 10 * la exceeds the 2 * la words of the square, so nothing is cut and the
        // exponent is just 3 + 3.
        bigfloat_square(nullptr, &x, &r, 10 * la, 0);
        EXPECT_EQ(r.exponent, 6);
        EXPECT_EQ(words_of(r.mantissa), trimmed(ref_multiply(a, a)));
        mantissa_release(&r.mantissa);
        mantissa_release(&x.mantissa);
        mantissa_release(&y.mantissa);
    }
}

TEST_F(Checked, ZeroOperands) {
    BigFloat z{}, x{}, r{};
    bigfloat_set_zero(&z);
    bigfloat_set_u32(nullptr, &x, 7);
    bigfloat_multiply(nullptr, &x, &z, &r, 10, 0);
    EXPECT_EQ(r.mantissa.length, 0u);
    // A zero result carries sign 1, whichever operand was zero.
    EXPECT_EQ(r.sign, 1u);
    bigfloat_square_in_place(nullptr, &z, 10, 0);
    EXPECT_EQ(z.mantissa.length, 0u);
    mantissa_release(&x.mantissa);
}

// One failure: counted once, reported, product correct. Two: the third
// attempt works on doubled copies and leaves the operands untouched.
TEST_F(Checked, RetriesCountAndReport) {
    std::mt19937_64 rng(test_seed() + 1);
    for (uint32_t failures : {1u, 2u}) {
        for (uint64_t n : {50, 120, 700}) {
            Words a = make_operand(rng, n, Pattern::AllOnes), b = make_operand(rng, n + 3, Pattern::Random);
            b.back() |= 1;
            BigFloat x = float_of(a, 0, 1), y = float_of(b, 0, 1), r{};
            // Kept to show later that x still owns the same block, not one of the doubled copies.
            const uint32_t* xw = x.mantissa.words;
            mul_error_count = 0;
            fail_until = failures;
            testing::internal::CaptureStdout();
            // 4 * n is more than the 2 * n + 3 words of the product, so the result is exact and
            // can be compared in full.
            bigfloat_multiply(nullptr, &x, &y, &r, 4 * n, 0);
            mantissa_release(&r.mantissa);
            bigfloat_square(nullptr, &y, &r, 4 * n, 0);
            std::string text = testing::internal::GetCapturedStdout();
            // The product and the square each hit the same number of faults, so two failures
            // apiece count 4. The attempt that succeeds adds nothing.
            EXPECT_EQ(mul_error_count.load(), 2ull * failures);
            EXPECT_NE(text.find("Multiplication Failure:"), std::string::npos);
            EXPECT_NE(text.find("Re-attempting with same parameters..."), std::string::npos);
            const char* success = failures == 1 ? "Second Attempt Succeeded with same parameters."
                                                : "Third Attempt Succeeded with different parameters.";
            EXPECT_NE(text.find(success), std::string::npos) << text;
            if (failures == 2) {
                EXPECT_NE(text.find("Second Attempt Failed: Possible Software Bug."), std::string::npos);
                EXPECT_NE(text.find("Most likely a software error... Please report this bug."),
                          std::string::npos);
            }
            // r holds the square of b here; the product a * b was released unread and is computed
            // again below.
            EXPECT_EQ(words_of(r.mantissa), trimmed(ref_multiply(b, b)));
            mantissa_release(&r.mantissa);
            fail_until = failures;
            testing::internal::CaptureStdout();
            bigfloat_multiply(nullptr, &x, &y, &r, 4 * n, 0);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(words_of(r.mantissa), trimmed(ref_multiply(a, b))) << "n " << n;
            EXPECT_EQ(x.mantissa.words, xw);
            EXPECT_EQ(words_of(x.mantissa), a);
            EXPECT_EQ(words_of(y.mantissa), b);
            mantissa_release(&r.mantissa);
            mantissa_release(&x.mantissa);
            mantissa_release(&y.mantissa);
        }
    }
}

// Faults on several threads at once are all counted.
TEST_F(Checked, CountIsExactAcrossThreads) {
    fail_until = 1;
    // Capture redirects the output of the whole process, so it starts before the threads and ends
    // after they are joined.
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([t] {
            // Each thread has its own generator, as a shared one would be a data race.
            std::mt19937_64 rng(test_seed() + t);
            Words a = make_operand(rng, 64, Pattern::Random);
            a.back() |= 1;
            BigFloat x = float_of(a, 0, 1), r{};
            for (int i = 0; i < 50; i++) {
                bigfloat_square(nullptr, &x, &r, 200, 0);
                mantissa_release(&r.mantissa);
            }
            mantissa_release(&x.mantissa);
        });
    for (auto& t : threads) t.join();
    testing::internal::GetCapturedStdout();
    // 8 threads with 50 squares each and one fault per square: 400. A lost update would show as a
    // smaller count.
    EXPECT_EQ(mul_error_count.load(), 400u);
}

// The child reads no key (end of input) and prints its console text where
// the death-test matcher looks.
void child_console() {
    (void)!freopen("/dev/null", "r", stdin);
    (void)!freopen("/dev/stderr", "w", stdout);
}

// Runs in the death test's child, so its changes to the shared state do not reach the parent.
void fail_three_times() {
    child_console();
    mul_fault_hook = failing_hook;
    // Covers attempts 0, 1 and 2, so the doubled-copy attempt fails as well.
    fail_until = 3;
    BigFloat x{}, r{};
    bigfloat_set_u64(nullptr, &x, 0x123456789ull);
    bigfloat_square(nullptr, &x, &r, 10, 0);
}

TEST_F(Checked, ThirdFailureEndsTheProgram) {
    EXPECT_EXIT(fail_three_times(), ::testing::ExitedWithCode(1),
                "Third Attempt Failed: Unable to determine cause of error.");
}

void fail_with_counting_off() {
    child_console();
    mul_fault_hook = failing_hook;
    fail_until = 1;
    // The marker is stored in the counter itself. With it set, the first fault ends the program
    // instead of starting a retry.
    mul_error_count = MUL_ERROR_COUNT_OFF;
    BigFloat x{}, r{};
    bigfloat_set_u64(nullptr, &x, 0x123456789ull);
    bigfloat_square(nullptr, &x, &r, 10, 0);
}

TEST_F(Checked, CountingOffIsAHardwareError) {
    EXPECT_EXIT(fail_with_counting_off(), ::testing::ExitedWithCode(1), "HARDWARE ERROR DETECTED:");
}

TEST_F(Checked, MulCheckedRetriesOnceWithoutCounting) {
    std::mt19937_64 rng(test_seed() + 2);
    Words a = make_operand(rng, 40, Pattern::Random), b = make_operand(rng, 30, Pattern::Random);
    a.back() = 0;  // two zero top words in the product at most
    Words out(70);
    fail_until = 1;
    testing::internal::CaptureStdout();
    // The return value is the length without zero top words, but all 40 + 30 words of out are
    // written, as the comparison below shows.
    uint64_t len = mul_checked(nullptr, a.data(), 40, b.data(), 30, out.data(), 0);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(len, trimmed(ref_multiply(a, b)).size());
    EXPECT_EQ(out, ref_multiply(a, b));
    // Unlike the BigFloat products, mul_checked reports a failure without adding to the count.
    EXPECT_EQ(mul_error_count.load(), 0u);
    EXPECT_NE(text.find("Second Attempt Succeeded with same parameters."), std::string::npos);
    // The value 1 in five words: nine of the ten product words are zero, and the length must come
    // back as 1.
    Words z(5, 0);
    z[0] = 1;
    Words o(10);
    fail_until = 0;
    EXPECT_EQ(mul_checked(nullptr, z.data(), 5, z.data(), 5, o.data(), 0), 1u);
}

void mul_checked_fails_twice() {
    child_console();
    mul_fault_hook = failing_hook;
    // mul_checked has a single retry and no attempt on doubled copies, so the second fault is
    // already final.
    fail_until = 2;
    uint32_t a[2] = {1, 2}, out[4];
    (void)mul_checked(nullptr, a, 2, a, 2, out, 0);
}

TEST_F(Checked, MulCheckedSecondFailureEnds) {
    EXPECT_EXIT(mul_checked_fails_twice(), ::testing::ExitedWithCode(1),
                "Second Attempt Failed: Possible Software Bug.");
}

TEST_F(Checked, BigIntProducts) {
    std::mt19937_64 rng(test_seed() + 3);
    // Lengths on both sides of the switch to the FFT square, plus the shortest and a longer one.
    for (uint64_t n : std::initializer_list<uint64_t>{1, SQR_FFT_THRESHOLD - 1, SQR_FFT_THRESHOLD, 300}) {
        Words w = make_operand(rng, n, Pattern::Random);
        w.back() |= 1;
        // Shift -2 with n words of capacity. The shift doubles to -4 in the square and reaches -6
        // after the product with it.
        BigInt x{-2, n, nullptr, nullptr, n};
        x.words = x.block = heap_alloc_words(nullptr, n);
        std::copy(w.begin(), w.end(), x.words);
        BigInt sq{};
        uint64_t len = bigint_square(nullptr, &x, &sq, 0);
        Words ref = ref_multiply(w, w);
        EXPECT_EQ(len, trimmed(ref).size());
        EXPECT_EQ(sq.capacity, 2 * n + 2);
        EXPECT_EQ(sq.shift, -4);
        // All 2 * n words are compared, including a zero top word that the returned length leaves
        // out.
        EXPECT_EQ(Words(sq.words, sq.words + 2 * n), ref);
        // x = x * sq, exact.
        fail_until = 1;
        testing::internal::CaptureStdout();
        // The product needs up to 3 * n words, more than x was given, so x must be read through
        // its fields afterwards and not through an old pointer.
        bigint_multiply_in_place(nullptr, &x, &sq, 0);
        testing::internal::GetCapturedStdout();
        Words ref3 = ref_multiply(w, ref);
        EXPECT_EQ(x.shift, -6);
        EXPECT_EQ(x.length, trimmed(ref3).size());
        EXPECT_EQ(x.capacity, 3 * n + 2);
        EXPECT_EQ(Words(x.words, x.words + x.length), trimmed(ref3));
        // The injected fault was retried, yet BigInt products leave the count alone, like
        // mul_checked.
        EXPECT_EQ(mul_error_count.load(), 0u);
        // The square of the next round must run without a fault, since its output is not captured.
        fail_until = 0;
        heap_free(x.block);
        heap_free(sq.block);
    }
}

}  // namespace
