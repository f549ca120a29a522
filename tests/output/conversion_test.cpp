// Base conversion against an independent method: schoolbook division of the
// binary words by 10^9, and the residues modulo 2^61-1.
#include <algorithm>
#include <random>
#include <vector>

#include "settings/settings.h"
#include "multiply/fft/fft.h"
#include "output/output_config.h"
#include "output_test_util.h"

namespace {

struct Pool {
    Heap heap;
    explicit Pool(uint64_t bytes = uint64_t(48) << 20) {
        fft_twiddles_ensure(100000);
        heap_init(nullptr, &heap, bytes);
    }
    ~Pool() { heap_destroy(&heap); }
};

// Decimal words of an integer by repeated schoolbook division by 10^9.
std::vector<uint32_t> reference_decimal(std::vector<uint32_t> w) {
    std::vector<uint32_t> out;
    while (!w.empty() && w.back() == 0) w.pop_back();
    while (!w.empty()) {
        uint64_t r = 0;
        for (size_t i = w.size(); i-- > 0;) {
            uint64_t v = (r << 32) | w[i];
            w[i] = uint32_t(v / 1000000000u);
            r = v % 1000000000u;
        }
        out.push_back(uint32_t(r));
        while (!w.empty() && w.back() == 0) w.pop_back();
    }
    return out;
}

Mantissa make_mantissa(Heap* heap, const std::vector<uint32_t>& w) {
    Mantissa m{};
    uint64_t len = w.size();
    while (len && w[len - 1] == 0) len--;
    m.length = len;
    m.capacity = len + 2;
    m.words = len ? heap_alloc_words(heap, len + 2) : nullptr;
    for (uint64_t i = 0; i < len; i++) m.words[i] = w[i];
    return m;
}

// x = `words` words equal to `value`, and the table built for it.
BaseConversionTable table_for(Heap* heap, BigFloat* x, uint64_t words, uint32_t value,
                              uint32_t k) {
    *x = BigFloat{};
    x->mantissa = make_mantissa(heap, std::vector<uint32_t>(words, value));
    BaseConversionTable t;
    basetable_build_ram(heap, x, &t, k, 0);
    return t;
}

// Converts w with a table built for its length and 2^k threads.
std::vector<uint32_t> convert(Heap* heap, const std::vector<uint32_t>& w, uint32_t k) {
    run_thread_exponent = k;
    BigFloat x{};
    x.sign = 1;
    x.mantissa = make_mantissa(heap, w);
    BaseConversionTable t;
    basetable_build_ram(heap, &x, &t, k, 0);
    uint64_t n = uint64_t(double(w.size()) * 1.070328873471933) + 2;
    uint32_t* out = heap_alloc_words(heap, n);
    // Words no conversion makes: a word left unwritten shows.
    std::fill(out, out + n, 0xFFFFFFFFu);
    baseconv_convert(heap, &x.mantissa, out, n, &t, k, 0);
    std::vector<uint32_t> r(out, out + n);
    heap_free(out);
    basetable_release_ram(&t);
    while (!r.empty() && r.back() == 0) r.pop_back();
    return r;
}

}  // namespace

TEST(BaseTable, LevelRule) {
    struct Case {
        uint64_t n, b;
        uint32_t levels;
    } cases[] = {{13, 0, 0}, {14, 8, 1}, {100, 14, 3}, {1000000, 9, 17}};
    for (const Case& c : cases) {
        uint64_t b = 99;
        uint32_t l = 99;
        ASSERT_TRUE(basetable_levels(c.n, &b, &l));
        EXPECT_EQ(b, c.b) << c.n;
        EXPECT_EQ(l, c.levels) << c.n;
    }
    uint64_t b;
    uint32_t l;
    // 15*2^32 decimal words fill the 32 slots; anything larger is refused.
    EXPECT_TRUE(basetable_levels(60000000000ull, &b, &l));
    EXPECT_EQ(l, 32u);
    EXPECT_FALSE(basetable_levels(61000000000ull, &b, &l));
    EXPECT_FALSE(basetable_levels(~uint64_t(0), &b, &l));
}

TEST(BaseTable, PowersSquareAndProveByResidue) {
    Pool pool;
    BigFloat x;
    BaseConversionTable t = table_for(&pool.heap, &x, 3000, 0xFFFFFFFFu, 1);
    ASSERT_GT(t.ram_levels, 5u);
    for (uint32_t i = 0; i < t.ram_levels; i++) {
        const BigFloat& p = t.powers[i];
        EXPECT_NE(p.mantissa.words[0], 0u) << "zero word left at the bottom of level " << i;
        uint64_t h = baseconv_hash_binary(p.mantissa.words, p.mantissa.length, 0);
        h = baseconv_mulmod(h, baseconv_pow_binary_mod(p.exponent));
        EXPECT_EQ(h, baseconv_pow_decimal_mod(t.base_words << i)) << "level " << i;
    }
    basetable_release_ram(&t);
    mantissa_release(&x.mantissa);
}

// Each reciprocal above level 0 is one Newton step from the square of the one
// below: |1 - R_i P_i| must stay below B^-(N_i + 1), N_i the words of P_i, at
// every level (the divide-and-modulus's quotient is then off by less than
// 1/B). R P is formed exactly.
TEST(BaseTable, ReciprocalsWithinTheirBound) {
    for (uint64_t n : {14ull, 100ull, 3000ull, 40000ull})
        for (uint32_t k : {0u, 3u}) {
            Pool pool;
            BigFloat x;
            BaseConversionTable t = table_for(&pool.heap, &x, n, 0xFFFFFFFFu, k);
            for (uint32_t i = 0; i < t.ram_levels; i++) {
                const BigFloat& p = t.powers[i];
                const BigFloat& r = t.reciprocals[i];
                int64_t words = p.exponent + int64_t(p.mantissa.length);
                BigFloat rp{}, one{}, e{};
                bigfloat_multiply(&pool.heap, &r, &p, &rp, uint64_t(1) << 40, 0);
                rp.sign ^= 1;
                bigfloat_set_u32(&pool.heap, &one, 1);
                bigfloat_add(&pool.heap, &one, &rp, &e, uint64_t(1) << 40);
                if (e.mantissa.length) {
                    EXPECT_LE(e.exponent + int64_t(e.mantissa.length), -(words + 1))
                        << "n=" << n << " k=" << k << " level " << i;
                }
                for (BigFloat* v : {&rp, &one, &e})
                    mantissa_release(&v->mantissa);
            }
            basetable_release_ram(&t);
            mantissa_release(&x.mantissa);
        }
}

// The reciprocals' products take all threads: the numbers must be those of one
// thread, and the table must lie packed at the bottom of the pool.
TEST(BaseTable, SameNumbersAndPackedOnEveryThreadExponent) {
    std::vector<std::vector<uint32_t>> first;
    for (uint32_t k : {0u, 1u, 3u}) {
        Pool pool;
        BigFloat x;
        BaseConversionTable t = table_for(&pool.heap, &x, 40000, 0x9E3779B9u, k);
        std::vector<std::vector<uint32_t>> numbers;
        for (uint32_t i = 0; i < t.ram_levels; i++)
            for (const BigFloat* v : {&t.powers[i], &t.reciprocals[i]}) {
                numbers.emplace_back(v->mantissa.words, v->mantissa.words + v->mantissa.length);
                numbers.back().push_back(uint32_t(v->exponent));
            }
        if (k == 0)
            first = numbers;
        else
            EXPECT_EQ(numbers, first) << "k=" << k;
        // Blocks slide in whole 8-byte steps: below each a gap of less than
        // 8 bytes may stay (4-byte blocks in the 32-bit build).
        uint64_t used = 0;
        for (uint32_t i = 0; i < pool.heap.live_blocks; i++)
            used += heap_table_entry(&pool.heap, i)->bytes;
        EXPECT_LT(pool.heap.next_free - pool.heap.base - used, 8 * pool.heap.live_blocks)
            << "a gap in the pool, k=" << k;
        basetable_release_ram(&t);
        mantissa_release(&x.mantissa);
    }
}

TEST(BaseTable, OversizedNumberIsRefused) {
    BigFloat x{};
    x.mantissa.length = 61000000000ull;  // never read: refused by size alone
    BaseConversionTable t;
    EXPECT_EXIT_OUTPUT(basetable_build_ram(nullptr, &x, &t, 0, 0), "", 1,
                       "too large for the conversion table");
}

TEST(BaseConversion, DirectWords) {
    Pool pool;
    EXPECT_EQ(convert(&pool.heap, {0xFFFFFFFFu}, 0), (std::vector<uint32_t>{294967295u, 4u}));
    EXPECT_EQ(convert(&pool.heap, {0u, 1u}, 0), (std::vector<uint32_t>{294967296u, 4u}));
    EXPECT_TRUE(convert(&pool.heap, {}, 0).empty());
}

TEST(BaseConversion, RandomAndWorstCaseAgainstSchoolbook) {
    Pool pool;
    std::mt19937_64 rng(11);
    uint64_t sizes[] = {1, 13, 14, 15, 16, 17, 31, 100, 257, 1000, 2049, 4000};
    for (uint64_t n : sizes) {
        for (int kind = 0; kind < 3; kind++) {
            std::vector<uint32_t> w(n);
            for (auto& v : w) v = kind == 0 ? uint32_t(rng()) : kind == 1 ? 0xFFFFFFFFu : 0;
            if (kind == 2) w[n - 1] = 1;  // a power of two: long runs of zero words
            uint32_t k = uint32_t(rng() % 3);
            EXPECT_EQ(convert(&pool.heap, w, k), reference_decimal(w))
                << "n=" << n << " kind=" << kind << " k=" << k;
        }
    }
}

TEST(BaseConversion, DivModAtTheEdgesOfAPower) {
    Pool pool;
    BigFloat x{};
    x.mantissa = make_mantissa(&pool.heap, std::vector<uint32_t>(200, 1));
    BaseConversionTable t;
    basetable_build_ram(&pool.heap, &x, &t, 0, 0);
    ASSERT_GE(t.ram_levels, 2u);
    for (uint32_t level = 0; level < 2; level++) {
        const BigFloat& P = t.powers[level];
        std::vector<uint32_t> pw(uint64_t(P.exponent), 0);
        pw.insert(pw.end(), P.mantissa.words, P.mantissa.words + P.mantissa.length);
        std::vector<uint32_t> minus1 = pw;
        for (auto& v : minus1) {
            if (v--) break;
        }
        // x = P: q = 1, r = 0.  x = P - 1: q = 0, r = x.
        Mantissa a = make_mantissa(&pool.heap, pw), q{};
        baseconv_divmod(&pool.heap, &a, &q, level, &t, 0);
        EXPECT_EQ(a.length, 0u);
        ASSERT_EQ(q.length, 1u);
        EXPECT_EQ(q.words[0], 1u);
        mantissa_release(&a);
        mantissa_release(&q);
        Mantissa b = make_mantissa(&pool.heap, minus1), q2{};
        baseconv_divmod(&pool.heap, &b, &q2, level, &t, 0);
        EXPECT_EQ(q2.length, 0u);
        EXPECT_EQ(std::vector<uint32_t>(b.words, b.words + b.length),
                  std::vector<uint32_t>(minus1.begin(), minus1.begin() + b.length));
        mantissa_release(&b);
        mantissa_release(&q2);
    }
    // The largest input of a level, P^2 - 1, converts to all nines.
    const BigFloat& P1 = t.powers[1];
    std::vector<uint32_t> sq(uint64_t(P1.exponent), 0);
    sq.insert(sq.end(), P1.mantissa.words, P1.mantissa.words + P1.mantissa.length);
    for (auto& v : sq) {
        if (v--) break;
    }
    std::vector<uint32_t> dec = convert(&pool.heap, sq, 1);
    ASSERT_EQ(dec.size(), t.base_words * 2);
    for (uint32_t v : dec) EXPECT_EQ(v, 999999999u);
    basetable_release_ram(&t);
    mantissa_release(&x.mantissa);
}

// The quotient estimate reads only the top words of x: quotients and
// remainders at the ends of their range (x = qP and x = qP + P - 1, where
// R*x lies next to an integer), for all-ones and random quotients, against
// x built by schoolbook.
TEST(BaseConversion, DivModWholeRangeOfRemainders) {
    Pool pool;
    BigFloat x;
    BaseConversionTable t = table_for(&pool.heap, &x, 3000, 0xFFFFFFFFu, 0);
    std::mt19937_64 rng(5);
    for (uint32_t level : {t.ram_levels - 3, t.ram_levels - 1}) {
        const BigFloat& P = t.powers[level];
        std::vector<uint32_t> pw(uint64_t(P.exponent), 0);
        pw.insert(pw.end(), P.mantissa.words, P.mantissa.words + P.mantissa.length);
        for (int kind = 0; kind < 2; kind++) {
            // q below P (so x < P^2), top word kept below P's.
            std::vector<uint32_t> q(pw.size() - 1);
            for (auto& v : q)
                v = kind == 0 ? 0xFFFFFFFFu : uint32_t(rng());
            for (int edge = 0; edge < 3; edge++) {
                std::vector<uint32_t> r(pw.size(), 0);
                if (edge == 1) r = pw, r[uint64_t(P.exponent)]--; // P - 1 (P's low words are 0)
                if (edge == 2) r[0] = 1;
                // x = q*P + r by schoolbook.
                std::vector<uint32_t> xs(pw.size() + q.size() + 1, 0);
                for (size_t i = 0; i < q.size(); i++) {
                    uint64_t c = 0;
                    for (size_t j = 0; j < pw.size(); j++) {
                        uint64_t v = uint64_t(q[i]) * pw[j] + xs[i + j] + c;
                        xs[i + j] = uint32_t(v);
                        c = v >> 32;
                    }
                    xs[i + pw.size()] = uint32_t(c);
                }
                uint64_t c = 0;
                for (size_t i = 0; i < xs.size(); i++) {
                    uint64_t v = uint64_t(xs[i]) + (i < r.size() ? r[i] : 0) + c;
                    xs[i] = uint32_t(v);
                    c = v >> 32;
                }
                Mantissa a = make_mantissa(&pool.heap, xs), qq{};
                baseconv_divmod(&pool.heap, &a, &qq, level, &t, 0);
                auto trimmed = [](std::vector<uint32_t> v) {
                    while (!v.empty() && v.back() == 0) v.pop_back();
                    return v;
                };
                EXPECT_EQ(std::vector<uint32_t>(qq.words, qq.words + qq.length), trimmed(q))
                    << "level " << level << " kind " << kind << " edge " << edge;
                EXPECT_EQ(std::vector<uint32_t>(a.words, a.words + a.length), trimmed(r))
                    << "level " << level << " kind " << kind << " edge " << edge;
                mantissa_release(&a);
                mantissa_release(&qq);
            }
        }
    }
    basetable_release_ram(&t);
    mantissa_release(&x.mantissa);
}

TEST(BaseConversion, CutLevels) {
    // k = 2. A small top split keeps 2 cut levels, and so does one that stays
    // above the switch after all k + 4 halvings; in between a third level
    // splits one number at a time (x64: 65,538-word switch).
    EXPECT_EQ(baseconv_cut_levels(100, 2), 2u);
    EXPECT_EQ(baseconv_cut_levels(2000000000, 2), 2u);
    if (BASECONV_CUT_WORDS == 65538) {
        EXPECT_EQ(baseconv_cut_levels(1000000, 2), 3u);
    }
}

TEST(DecimalDriver, NormalizesConvertsAndProves) {
    Pool pool;
    // x = 0x12345678.9ABCDEF0 0FEDCBA9 (exponent -2): a fraction of two words.
    BigFloat x{};
    x.sign = 1;
    x.exponent = -2;
    x.mantissa = make_mantissa(&pool.heap, {0x0FEDCBA9u, 0x9ABCDEF0u, 0x12345678u});
    BaseConversionTable t;
    basetable_build_ram(&pool.heap, &x, &t, 0, 0);
    DecimalWords d;
    baseconv_to_decimal_ram(&pool.heap, &d, &x, 28, &t, 0, 0, 0);
    EXPECT_EQ(x.mantissa.length, MANTISSA_RELEASED);
    // 0x12345678 = 305419896; the fraction 0x9ABCDEF00FEDCBA9 / 2^64 = 0.604444440...
    EXPECT_EQ(d.exponent + int64_t(d.length), 1);
    EXPECT_EQ(d.words[d.length - 1], 305419896u);
    EXPECT_EQ(d.words[d.length - 2], 604444440u);
    text_release(&d);
    basetable_release_ram(&t);
}

TEST(DecimalDriver, NormalizationExponents) {
    Pool pool;
    struct Case {
        int64_t d, t;
    } cases[] = {{-3, -4}, {0, 0}, {2, 2}};
    for (const Case& c : cases) {
        BigFloat x{};
        x.sign = 1;
        x.exponent = c.d;
        x.mantissa = make_mantissa(&pool.heap, {5u, 7u, 9u});
        EXPECT_EQ(baseconv_normalize(&pool.heap, &x, 20, 0, 0), c.t) << c.d;
        EXPECT_EQ(x.exponent, 0);
        mantissa_release(&x.mantissa);
    }
    BigFloat zero{};
    zero.sign = 1;
    EXPECT_EQ(baseconv_normalize(&pool.heap, &zero, 20, 0, 0), 0);
    EXPECT_EQ(zero.mantissa.length, 0u);
}

static void corrupt_one_word(uint32_t* words, uint64_t count) { words[count / 2] ^= 1; }

TEST(DecimalDriver, CorruptedWordIsCaught) {
    auto run = [] {
        Pool pool;
        BigFloat x{};
        x.sign = 1;
        x.exponent = -40;
        std::vector<uint32_t> w(41, 0x89ABCDEFu);
        x.mantissa = make_mantissa(&pool.heap, w);
        BaseConversionTable t;
        basetable_build_ram(&pool.heap, &x, &t, 0, 0);
        baseconv_fault_hook = corrupt_one_word;
        DecimalWords d;
        baseconv_to_decimal_ram(&pool.heap, &d, &x, 380, &t, 0, 0, 0);
    };
    EXPECT_EXIT_OUTPUT(run(), "", 1, "Base Conversion: Checksum Mismatch");
}

// Products of the top and threaded splits reach the threaded Hybrid NTT
// (12,000 words and up): the words must be the same for every thread
// exponent, and prove by residue. k = ceil(log2 processors): 2 for 3
// processors, 3 for 5 to 7, 4 (six thread levels) for 12 and 15.
TEST(BaseConversion, SameWordsForEveryThreadExponent) {
    Pool pool(uint64_t(64) << 20);
    std::mt19937_64 rng(2718);
    std::vector<uint32_t> w(60000);
    for (auto& v : w)
        v = uint32_t(rng());
    std::vector<uint32_t> one = convert(&pool.heap, w, 0);
    EXPECT_EQ(baseconv_hash_decimal(one.data(), one.size(), 0),
              baseconv_hash_binary(w.data(), w.size(), 0));
    for (uint32_t k = 1; k <= 4; k++)
        EXPECT_EQ(convert(&pool.heap, w, k), one) << "k=" << k;
}
