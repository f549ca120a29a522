// Products and squares of Advanced Swap numbers through the entry and its
// in-RAM route, against a schoolbook product of the trimmed operands: with
// and without a cut, a cut beyond the shorter operand, a zero top word,
// all-ones words and several thread counts; then the retry of a product that
// fails its check, the end after the third failure, and the hardware error
// when correction is off.
#include <gtest/gtest.h>

#include <random>

#include "multiply/swap/swapmul.h"
#include "swap/swap_test_util.h"

namespace {

constexpr uint64_t S = RAIDFILE_STRIPE_BYTES;

struct Num {
    uint32_t sign;
    int64_t exponent;
    std::vector<uint32_t> w;
};

SwapFloat to_swap(const Num& r) {
    return swap_number(r.sign, r.exponent, r.w);
}

std::vector<uint32_t> schoolbook(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::vector<uint32_t> r(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); i++) {
        uint64_t c = 0;
        for (size_t j = 0; j < b.size(); j++) {
            c += (uint64_t)a[i] * b[j] + r[i + j];
            r[i + j] = (uint32_t)c;
            c >>= 32;
        }
        r[i + b.size()] = (uint32_t)c;
    }
    return r;
}

// The entry's result: the product of the operands less their words that lie
// wholly below the cut, without its low words below the cut.
Num reference(const Num& a, const Num& b, uint64_t p) {
    uint64_t la = a.w.size(), lb = b.w.size();
    uint64_t cut = la + lb > p + 3 ? la + lb - (p + 3) : 0;
    const int64_t exponent = a.exponent + b.exponent + (int64_t)cut;
    const uint64_t da = cut > lb ? cut - lb : 0, db = cut > la ? cut - la : 0;
    std::vector<uint32_t> x(a.w.begin() + da, a.w.end()), y(b.w.begin() + db, b.w.end());
    std::vector<uint32_t> full = schoolbook(x, y);
    Num r{a.sign == b.sign ? 1u : 0u, exponent,
          std::vector<uint32_t>(full.begin() + (cut - da - db), full.end())};
    while (!r.w.empty() && r.w.back() == 0)
        r.w.pop_back();
    return r;
}

Num random_num(std::mt19937_64& g, size_t n, uint32_t top) {
    Num r{(uint32_t)(g() & 1), (int64_t)(g() % 50) - 25, std::vector<uint32_t>(n)};
    for (auto& w : r.w)
        w = g() % 3 == 0 ? 0xFFFFFFFFu : (uint32_t)g();
    r.w.back() = top ? top : r.w.back() | 1;
    return r;
}

struct Fixture {
    SwapDisks disks{3};
    StagingBuffer staging{3 * S};
    Heap heap;
    Fixture() {
        fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
        heap_init(nullptr, &heap, 256 << 20);
    }
    ~Fixture() { heap_destroy(&heap); }
};

TEST(SwapMulEntry, ProductsAndSquaresMatchTheSchoolbook) {
    Fixture f;
    std::mt19937_64 g(8101);
    struct Case {
        size_t la, lb; // lb 0: a square
        uint64_t p;
        uint32_t top; // top word of both operands (0: random)
    };
    const Case cases[] = {
        {700, 500, 5000, 0}, {3000, 2000, 2500, 0}, {10, 3000, 100, 0},
        {3000, 10, 100, 0},  {600, 600, 5000, 1}, // a zero top product word
        {2000, 0, 9000, 0},  {1500, 0, 1000, 0},  // a square; one with cut > l
        {1, 1, 10, 0},       {1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.la << " x " << c.lb << " p " << c.p);
        const int32_t threads = (int32_t)(g() % 4);
        Num a = random_num(g, c.la, c.top);
        Num b = c.lb ? random_num(g, c.lb, c.top) : a;
        SwapFloat x = to_swap(a), y = to_swap(b), r;
        if (c.lb)
            swapmul_multiply_advswap(&f.heap, &x, &y, &r, c.p, threads, 0);
        else
            swapmul_square_advswap(&f.heap, &x, &r, c.p, threads, 0);
        Num want = reference(a, b, c.p);
        if (!c.lb) want.sign = 1;
        const uint64_t kept = std::min<uint64_t>(c.la + (c.lb ? c.lb : c.la), c.p + 3);
        EXPECT_EQ(r.capacity, kept + 2);
        EXPECT_EQ(r.sign, want.sign);
        EXPECT_EQ(r.exponent, want.exponent);
        ASSERT_EQ(r.length, want.w.size());
        EXPECT_EQ(swap_words(r), want.w);
        // The operands are unchanged.
        EXPECT_EQ(swap_words(x), a.w);
        for (SwapFloat* z : {&x, &y, &r})
            swapnum_release_advswap(z);
        EXPECT_TRUE(f.disks.files().empty());
        EXPECT_EQ(f.heap.live_blocks, 0u);
    }
    // A zero operand: +0 and no file.
    SwapFloat zero{1, 0, 0, 0, {nullptr, 0}}, x = to_swap({0, 3, {5}}), r;
    swapmul_multiply_advswap(&f.heap, &x, &zero, &r, 10, 0, 0);
    EXPECT_EQ(r.length, 0u);
    EXPECT_EQ(r.capacity, 0u);
    EXPECT_EQ(r.sign, 1u);
    swapmul_square_advswap(&f.heap, &zero, &r, 10, 0, 0);
    EXPECT_EQ(r.length, 0u);
    swapnum_release_advswap(&x);
    EXPECT_TRUE(f.disks.files().empty());
}

// Fails the first `failures` tries of the checked products.
int failures = 0;
int64_t failing(uint32_t, int64_t code) {
    return failures-- > 0 ? MUL_FAULT : code;
}

struct HookedFailures {
    uint64_t saved = mul_error_count.load();
    explicit HookedFailures(int n) {
        failures = n;
        mul_counted_fault_hook = failing;
    }
    ~HookedFailures() {
        mul_counted_fault_hook = nullptr;
        mul_error_count = saved;
    }
};

TEST(SwapMulEntry, AFailedCheckIsCountedAndRedone) {
    Fixture f;
    std::mt19937_64 g(8102);
    Num a = random_num(g, 300, 0), b = random_num(g, 200, 0);
    SwapFloat x = to_swap(a), y = to_swap(b), r;
    HookedFailures hook(2);
    const uint64_t before = mul_error_count.load();
    testing::internal::CaptureStdout();
    swapmul_multiply_advswap(&f.heap, &x, &y, &r, 1000, 1, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(mul_error_count.load(), before + 2);
    size_t n = 0;
    for (size_t at = 0;
         (at = out.find("Swap multiplication failure. Re-attempting...", at)) != std::string::npos;
         at++)
        n++;
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(swap_words(r), reference(a, b, 1000).w);
    // The failed tries' files are gone: only the three numbers' remain.
    EXPECT_EQ(f.disks.files().size(), 9u);
    for (SwapFloat* z : {&x, &y, &r})
        swapnum_release_advswap(z);
}

// A square of 100 words whose every try fails its check (tries: how many
// fail), or whose first fails with correction off.
void square_failing(Heap* heap, int tries, bool correction_off) {
    HookedFailures hook(tries);
    if (correction_off) mul_error_count = MUL_ERROR_COUNT_OFF;
    SwapFloat x = to_swap({1, 0, std::vector<uint32_t>(100, 7)}), r;
    swapmul_square_advswap(heap, &x, &r, 1000, 0, 0);
}

TEST(SwapMulEntryDeathTest, TheThirdFailureOrAnyWithCorrectionOffEndsTheRun) {
    Fixture f;
    // A failure that repeats on every try does not loop: the third ends it.
    EXPECT_EXIT_OUTPUT(square_failing(&f.heap, 1000, false), "", 1, "Third Attempt Failed");
    EXPECT_TRUE(f.disks.files().empty());
    EXPECT_EXIT_OUTPUT(square_failing(&f.heap, 1, true), "", 1, "HARDWARE ERROR DETECTED:");
    EXPECT_TRUE(f.disks.files().empty());
}

} // namespace
