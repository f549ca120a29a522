// Splits x = q P + r whose remainder comes from a product modulo B^M - 1
// (Hybrid NTT sizes) or B^M + 1 (FFT sizes), checked by the identity x = q P + r with
// 0 <= r < P through a full floating-point FFT product (an independent method),
// on all-ones and random x and on x at, just below and just above multiples
// of P.
#include <random>
#include <vector>

#include "multiply/fft/fft.h"
#include "output_test_util.h"

namespace {

using Words = std::vector<uint32_t>;

Words trimmed(Words v) {
    while (!v.empty() && v.back() == 0)
        v.pop_back();
    return v;
}

Mantissa make_mantissa(Heap* heap, const Words& w) {
    Mantissa m{};
    uint64_t len = trimmed(w).size();
    m.length = len;
    m.capacity = len + 2;
    m.words = len ? heap_alloc_words(heap, len + 2) : nullptr;
    for (uint64_t i = 0; i < len; i++)
        m.words[i] = w[i];
    return m;
}

// q P + r, all as plain integers, by the FFT.
Words product_plus(const Words& q, const Words& p, const Words& r) {
    Words x(q.size() + p.size() + 1, 0);
    if (!q.empty())
        fft_multiply_unbalanced(nullptr, q.data(), q.size(), p.data(), p.size(), x.data(),
                                fft_twiddles);
    uint64_t c = 0;
    for (size_t i = 0; i < x.size(); i++) {
        c += uint64_t(x[i]) + (i < r.size() ? r[i] : 0);
        x[i] = uint32_t(c);
        c >>= 32;
    }
    return trimmed(x);
}

bool less(const Words& a, const Words& b) {
    Words x = trimmed(a), y = trimmed(b);
    if (x.size() != y.size()) return x.size() < y.size();
    for (size_t i = x.size(); i-- > 0;)
        if (x[i] != y[i]) return x[i] < y[i];
    return false;
}

TEST(BaseConversion, WrappedRemainderSplitsExactly) {
    fft_twiddles_ensure(400000);
    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, uint64_t(256) << 20), 0);
    const uint32_t k = 1; // the Hybrid NTT from 12,000 words in every build
    BigFloat number{};
    number.mantissa = make_mantissa(&heap, Words(60000, 0xFFFFFFFFu));
    BaseConversionTable t;
    basetable_build_ram(&heap, &number, &t, k, 0);
    std::mt19937_64 rng(41);
    int cyclic = 0, negacyclic = 0;
    for (uint32_t level = 0; level < t.ram_levels; level++) {
        const BigFloat& P = t.powers[level];
        Words pw(uint64_t(P.exponent), 0);
        pw.insert(pw.end(), P.mantissa.words, P.mantissa.words + P.mantissa.length);
        const MulWrappedSize size =
            mul_wrapped_size(P.mantissa.length, pw.size() - 1, pw.size() + 2, k);
        if (size.words == 0) continue;
        (size.sign < 0 ? cyclic : negacyclic)++;
        Words pm1 = pw;
        for (auto& v : pm1)
            if (v--) break;
        Words all_ones_q(pw.size() - 1, 0xFFFFFFFFu), random_q(pw.size() - 1), zero;
        for (auto& v : random_q)
            v = uint32_t(rng());
        Words random_r = pw;
        for (size_t i = 0; i + 1 < random_r.size(); i++)
            random_r[i] = uint32_t(rng());
        random_r.back() = pw.back() - 1;
        struct Case {
            const char* name;
            Words x;
        };
        const Case cases[] = {
            {"all ones, 2P words less one", Words(2 * pw.size() - 1, 0xFFFFFFFFu)},
            {"P^2 - 1", product_plus(pm1, pw, pm1)},
            {"all-ones q, r = 0", product_plus(all_ones_q, pw, zero)},
            {"all-ones q, r = P - 1", product_plus(all_ones_q, pw, pm1)},
            {"random q, r = 1", product_plus(random_q, pw, {1})},
            {"random q, random r", product_plus(random_q, pw, random_r)},
            {"P", pw},
            {"P - 1", pm1},
        };
        for (const Case& c : cases) {
            Mantissa a = make_mantissa(&heap, c.x), q{};
            baseconv_divmod(&heap, &a, &q, level, &t, k);
            Words qw(q.words, q.words + q.length), rw(a.words, a.words + a.length);
            EXPECT_TRUE(less(rw, pw)) << c.name << " level " << level;
            EXPECT_EQ(product_plus(qw, pw, rw), trimmed(c.x)) << c.name << " level " << level;
            mantissa_release(&a);
            mantissa_release(&q);
        }
    }
    EXPECT_GE(cyclic, 1);
    EXPECT_GE(negacyclic, 1);
    basetable_release_ram(&t);
    mantissa_release(&number.mantissa);
    heap_destroy(&heap);
}

} // namespace
