// The Advanced Swap series merge and its signed sum on small swap numbers
// against the same arithmetic in RAM: every sign and top-position case of the
// sum, the merge with and without P, the zero rule, and every input left +0
// with no swap file behind.
#include <gtest/gtest.h>

#include "advswap_run/advswap_run_util.h"
#include "constants/series/series.h"
#include "multiply/fft/fft.h"

namespace {

// Sign 1 is plus and 0 is minus. ram_number sets plus, so the sign is overwritten before the words
// move to swap, and the caller has to release the result.
SwapFloat swap_of(const std::vector<uint32_t>& w, int64_t e, uint32_t sign) {
    BigFloat x = ram_number(nullptr, w, e);
    x.sign = sign;
    SwapFloat s;
    swapnum_move_from_ram_advswap(nullptr, &s, &x);
    return s;
}

BigFloat ram_of(const std::vector<uint32_t>& w, int64_t e, uint32_t sign) {
    BigFloat x = ram_number(nullptr, w, e);
    x.sign = sign;
    return x;
}

// Sign, exponent and words of a RAM and of a swap number agree (zero: both
// length 0, sign 1).
void expect_same(const BigFloat& r, const SwapFloat& s, const char* name) {
    EXPECT_EQ(r.mantissa.length, s.length) << name;
    // A zero has no words to compare, and its exponent is left unchecked, so the comparison stops
    // after the sign.
    if (r.mantissa.length == 0) {
        EXPECT_EQ(s.sign, 1u) << name;
        return;
    }
    EXPECT_EQ(r.sign, s.sign) << name;
    EXPECT_EQ(r.exponent, s.exponent) << name;
    EXPECT_EQ(ram_words(r), swap_words(s)) << name;
}

// The swap arithmetic streams through the free memory of a pool.
Heap* pool() {
    // Created on the first call and kept for the rest of the process, so the tests that call this
    // share one 8 MiB heap.
    static Heap* heap = [] {
        Heap* h = new Heap;
        heap_init(nullptr, h, 8 << 20);
        return h;
    }();
    return heap;
}

// Capacity 0 is required as well as length 0, so an input that still holds storage does not pass
// as consumed.
bool is_plus_zero(const SwapFloat& x) {
    return x.sign == 1 && x.exponent == 0 && x.length == 0 && x.capacity == 0;
}

TEST(AdvswapMerge, SignedSumOfEveryCase) {
    SwapDisks disks(2);
    StagingBuffer staging(2 * RAIDFILE_STRIPE_BYTES);
    struct Case {
        const char* name;
        std::vector<uint32_t> a;
        int64_t ea;
        uint32_t sa;
        std::vector<uint32_t> b;
        int64_t eb;
        uint32_t sb;
    };
    // Exponents place the words. In the first case a fills words 0 and 1 and b words 1 and 2; the
    // carry passes through both full words, giving 7, 0, 0, 1. With b's top higher, word 2 is 4 -
    // 5 and borrows from word 3, leaving 3, 0xFFFFFFFF, 5 from word 1 up. In the equal-top cases
    // the top word cancels, so the result has to become shorter: 9 - 8 less a borrow is 0. Equal
    // magnitudes with opposite signs must give zero with sign plus.
    const Case cases[] = {
        {"equal signs", {7, 0xFFFFFFFFu}, 0, 0, {1, 0xFFFFFFFFu}, 1, 0},
        {"a higher top", {5, 9, 9}, 0, 1, {3}, 1, 0},
        {"b higher top", {5}, 2, 1, {3, 4, 6}, 1, 0},
        {"equal tops, |a| > |b|", {5, 9}, 0, 0, {4, 9}, 0, 1},
        {"equal tops, |a| < |b|", {5, 8}, 3, 1, {1, 2, 9}, 2, 0},
        {"equal magnitudes", {5, 8}, 0, 1, {5, 8}, 0, 0},
    };
    for (const Case& c : cases) {
        SwapFloat a = swap_of(c.a, c.ea, c.sa), b = swap_of(c.b, c.eb, c.sb), out;
        BigFloat ra = ram_of(c.a, c.ea, c.sa), rb = ram_of(c.b, c.eb, c.sb), r;
        // Precision 100 is far above the longest sum here, four words, so both sides are compared
        // on exact results.
        bigfloat_add(nullptr, &ra, &rb, &r, 100);
        series_signed_sum_advswap(pool(), &a, &b, &out, 100);
        expect_same(r, out, c.name);
        EXPECT_TRUE(is_plus_zero(a) && is_plus_zero(b)) << c.name;
        swapnum_release_advswap(&out);
        mantissa_release(&ra.mantissa);
        mantissa_release(&rb.mantissa);
        mantissa_release(&r.mantissa);
    }
    EXPECT_TRUE(disks.files().empty());
}

TEST(AdvswapMerge, SameTermsAsInRamAndInputsConsumed) {
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    fft_twiddles_ensure(1 << 12);
    const std::vector<uint32_t> t1{3, 0x80000000u, 5}, q1{7, 1}, p1{11}, t2{13, 17, 1}, q2{19, 23},
        p2{29, 31};
    // The merge forms T = T1 Q2 + P1 T2, Q = Q1 Q2 and, on request, P = P1 P2. T2 is negative, so
    // T goes through the subtracting side of the sum: its top word is 126 - 11 = 115.
    for (bool with_p : {false, true}) {
        SwapFloat T1 = swap_of(t1, 0, 1), Q1 = swap_of(q1, 0, 1), P1 = swap_of(p1, 0, 1);
        SwapFloat T2 = swap_of(t2, 1, 0), Q2 = swap_of(q2, 0, 1), P2 = swap_of(p2, 0, 1);
        SwapFloat T, Q, P;
        // Null for both P and P2 asks for a merge without P; P1 is still passed because T needs
        // it.
        series_merge_advswap(pool(), &T, &Q, with_p ? &P : nullptr, &T1, &Q1, &P1, &T2, &Q2,
                             with_p ? &P2 : nullptr, 50, 40, 0, 0);
        BigFloat rT1 = ram_of(t1, 0, 1), rQ1 = ram_of(q1, 0, 1), rP1 = ram_of(p1, 0, 1);
        BigFloat rT2 = ram_of(t2, 1, 0), rQ2 = ram_of(q2, 0, 1), rP2 = ram_of(p2, 0, 1);
        BigFloat a, b, rT, rQ, rP;
        bigfloat_multiply(nullptr, &rT1, &rQ2, &a, 50, 0);
        // The second term uses 40 words, as in the merge call, and the other products 50. No
        // product here exceeds five words, so neither limit cuts one.
        bigfloat_multiply(nullptr, &rP1, &rT2, &b, 40, 0);
        bigfloat_add(nullptr, &a, &b, &rT, 50);
        bigfloat_multiply(nullptr, &rQ1, &rQ2, &rQ, 50, 0);
        bigfloat_multiply(nullptr, &rP1, &rP2, &rP, 50, 0);
        expect_same(rT, T, "T");
        expect_same(rQ, Q, "Q");
        if (with_p) expect_same(rP, P, "P");
        for (SwapFloat* x : {&T1, &Q1, &P1, &T2, &Q2})
            EXPECT_TRUE(is_plus_zero(*x));
        // Without P the merge never receives P2, which must then keep its words; this is why P2 is
        // released below in both rounds.
        EXPECT_EQ(is_plus_zero(P2), with_p);
        swapnum_release_advswap(&T);
        swapnum_release_advswap(&Q);
        if (with_p) swapnum_release_advswap(&P);
        swapnum_release_advswap(&P2);
        for (BigFloat* x : {&rT1, &rQ1, &rP1, &rT2, &rQ2, &rP2, &a, &b, &rT, &rQ, &rP})
            mantissa_release(&x->mantissa);
    }
    EXPECT_TRUE(disks.files().empty());
}

// The numbers are built inside the function that EXPECT_EXIT_OUTPUT runs, so the swap file of b
// belongs to the run that ends and must be gone afterwards.
void sum_with_one_zero() {
    SwapFloat a{1, 0, 0, 0, {nullptr, 0}}, out;
    SwapFloat b = swap_of({4, 2}, 0, 0);
    series_signed_sum_advswap(pool(), &a, &b, &out, 10);
}

TEST(AdvswapMerge, OneZeroAddendEndsTheRun) {
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    EXPECT_EXIT_OUTPUT(sum_with_one_zero(), "", 1, "GFPs: Zero encountered.");
    EXPECT_TRUE(disks.files().empty());
}

} // namespace
