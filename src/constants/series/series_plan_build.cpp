// The series memory plan: the term range [0, N) cut into steps that the
// drivers sum from the last to the first, each merged in front of the running
// sum. A step ends where the estimated size of its exact Q first reaches the
// precision still needed there (times 2^i once the steps go float-level), so
// exact steps stay about as large as the precision they feed.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "runtime/runtime.h"

namespace {

uint64_t need(const SeriesDescriptor* s, uint64_t p, uint64_t x) {
    long double v = (long double)p - s->words_per_term * (long double)x;
    return v > 0 ? (uint64_t)v : 0;
}

// Bytes of T, Q and P of [0, x): Q and T about S(x) words each, P E(x).
long double all_words(const SeriesDescriptor* s, long double x) {
    return 2 * s->size(s, x) + s->p_size(s, x);
}

// One halving of a step's operand size W (half h) and byte count B. They
// fall to the fixed point W = 20, h = 10, B = 20; a pool that cannot hold
// products even of that size would halve forever, so it ends the run.
void halve(uint64_t* W, uint64_t* B, uint64_t* h) {
    if (*h + 10 == *W && *B / 2 + 10 == *B)
        fatal_error(L"Insufficient Memory: the pool cannot hold the smallest series products.");
    *W = *h + 10;
    *B = *B / 2 + 10;
    *h = *W / 2;
}

// The swap modes' checks of an exact step [f, hi): how deep it must be halved
// before a piece's products fit into M bytes.
void plan_memory_checks(const SeriesDescriptor* s, SeriesPlanStep* st, uint64_t f, uint64_t hi,
                        uint64_t M, int32_t L, int32_t mode) {
    uint64_t W = (uint64_t)(s->size(s, (long double)hi) - s->size(s, (long double)f)) + 100;
    uint64_t B = (uint64_t)(4 * (all_words(s, (long double)hi) - all_words(s, (long double)f))) + 1;
    uint64_t E = st->precision;
    uint32_t k = (uint32_t)L;
    uint64_t h = W / 2;
    if (mode == 3) {
        st->hntt_overflow = M < mulsize_hntt_bytes(W, k) ? 1 : 0;
        while (mulsize_hntt_bytes(h, k) > M) {
            st->hntt_depth++;
            halve(&W, &B, &h);
        }
    }
    st->swap_merge = M < mulsize_multiply_memory(W, k) + 32 * E + B ? 1 : 0;
    for (;;) {
        uint64_t a = mulsize_multiply_memory(h, k);
        uint64_t b = mulsize_multiply_memory_mt(h, k, 1, 1);
        if (!(M < (a > b ? a : b) + 24 * W + B)) break;
        st->ram_depth++;
        halve(&W, &B, &h);
    }
}

} // namespace

uint64_t series_plan_build(const SeriesDescriptor* s, SeriesPlan* plan, uint64_t M, uint64_t p,
                           int32_t L, int32_t mode) {
    uint64_t N = s->terms_per_word != 0
                     ? (uint64_t)((long double)p * s->terms_per_word) + 1
                     : (uint64_t)((double)p / (double)s->words_per_term) + 1;
    series_plan_init(nullptr, plan, 0, N);

    // Operands past twice the Hybrid NTT switch point start the float level
    // one halving deeper, two when the threads' shares are still that large.
    uint64_t H = SERIES_MERGE_LARGE_WORDS;
    uint64_t sz = (p + 100) / 2 + 10;
    uint32_t n = 1;
    if (sz >= H) {
        for (int32_t j = 0; j < L + 1; j++)
            sz = sz / 2 + 10;
        n = sz < H ? 2 : 1;
    }
    uint64_t a = p / 2;
    uint32_t i = 0;
    uint64_t f = 0;
    for (;;) {
        uint64_t hi = N;
        if (N - f > 1) {
            uint64_t lo = f;
            long double qf = s->size(s, (long double)f);
            while (hi - lo > 1) {
                uint64_t mid = lo + (hi - lo) / 2;
                uint64_t scaled = i < 64 ? need(s, p, mid) << i : 0;
                if (qf + (long double)scaled > s->size(s, (long double)mid))
                    lo = mid;
                else
                    hi = mid;
            }
        }
        SeriesPlanStep st = {};
        st.precision = need(s, p, f);
        st.first = f;
        st.last = hi;
        st.split_depth = n;
        st.float_level = i;
        if (i == 0 && (mode == 2 || mode == 3)) plan_memory_checks(s, &st, f, hi, M, L, mode);
        while (st.precision < a) {
            a /= 2;
            if (!st.swap_merge) {
                if (n > 0)
                    n--;
                else
                    i++;
            }
        }
        series_plan_push(plan, &st);
        if (hi >= N) return N;
        f = hi;
    }
}
