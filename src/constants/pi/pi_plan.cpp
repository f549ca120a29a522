// The series memory plan: the term range [0, N) cut into steps that the
// drivers sum from the last to the first, each merged in front of the running
// sum. A step ends where the estimated size of its exact Q first reaches the
// precision still needed there (times 2^i once the steps go float-level), so
// exact steps stay about as large as the precision they feed.
#include <cmath>
#include <cstring>

#include "constants/pi/pi_internal.h"

namespace {

struct PlanConstants {
    long double tau;   // terms per word
    long double w;     // words per term
    long double ln_f;  // ln of q(k)'s constant factor
    bool chudnovsky;
};

long double stirling(long double x) {
    return (x + 1.5L) * ((long double)std::log((double)(x + 1)) - 1) + SERIES_STIRLING_CONSTANT;
}

long double q_size(const PlanConstants& c, long double x) {
    return (x * c.ln_f + 3 * stirling(x)) * SERIES_WORDS_PER_LN;
}

// ln(p(1)...p(x)) by Stirling: the Chudnovsky factors (6k-5)(2k-1)(6k-1) are
// about (2x)!^(1/2) (6x)!^(1/3), the Ramanujan ones about (4x)!^(3/4) / 2^x.
long double p_est(const PlanConstants& c, long double x) {
    if (c.chudnovsky) return 0.5L * stirling(2 * x) + stirling(6 * x) / 3;
    return 0.75L * stirling(4 * x) - x * 0.6931471805599453L;
}

long double all_words(const PlanConstants& c, long double x) {
    return 2 * q_size(c, x) + p_est(c, x) * SERIES_WORDS_PER_LN;
}

uint64_t need(const PlanConstants& c, uint64_t p, uint64_t x) {
    long double v = (long double)p - c.w * (long double)x;
    return v > 0 ? (uint64_t)v : 0;
}

// The swap modes' checks of an exact step [f, hi): how deep it must be halved
// before a piece's products fit into M bytes.
void plan_memory_checks(const PlanConstants& c, SeriesPlanStep* st, uint64_t f, uint64_t hi,
                        uint64_t M, int32_t L, int32_t type) {
    uint64_t W = (uint64_t)(q_size(c, hi) - q_size(c, f)) + 100;
    uint64_t B = (uint64_t)(4 * (all_words(c, hi) - all_words(c, f))) + 1;
    uint64_t E = st->precision;
    uint32_t k = (uint32_t)L;
    uint64_t h = W / 2;
    if (type == 3) {
        st->hntt_overflow = M < mulsize_hntt_bytes(W, k) ? 1 : 0;
        while (mulsize_hntt_bytes(h, k) > M) {
            st->hntt_depth++;
            W = h + 10;
            B = B / 2 + 10;
            h = W / 2;
        }
    }
    st->swap_merge = M < mulsize_multiply_memory(W, k) + 32 * E + B ? 1 : 0;
    for (;;) {
        uint64_t a = mulsize_multiply_memory(h, k);
        uint64_t b = mulsize_multiply_memory_mt(h, k, 1, 1);
        if (!(M < (a > b ? a : b) + 24 * W + B)) break;
        st->ram_depth++;
        W = h + 10;
        B = B / 2 + 10;
        h = W / 2;
    }
}

uint64_t plan_series(const PlanConstants& c, SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L,
                     int32_t type) {
    uint64_t N = (uint64_t)((long double)p * c.tau) + 1;
    series_plan_init(nullptr, plan, 0, N);

    uint64_t H = SERIES_MERGE_LARGE_WORDS;
    uint64_t s = (p + 100) / 2 + 10;
    uint32_t n = 1;
    if (s >= H) {
        for (int32_t j = 0; j < L + 1; j++) s = s / 2 + 10;
        n = s < H ? 2 : 1;
    }
    uint64_t a = p / 2;
    uint32_t i = 0;
    uint64_t f = 0;
    for (;;) {
        uint64_t hi = N;
        if (N - f > 1) {
            uint64_t lo = f;
            long double qf = q_size(c, (long double)f);
            while (hi - lo > 1) {
                uint64_t mid = lo + (hi - lo) / 2;
                uint64_t scaled = i < 64 ? need(c, p, mid) << i : 0;
                if (qf + (long double)scaled > q_size(c, (long double)mid))
                    lo = mid;
                else
                    hi = mid;
            }
        }
        SeriesPlanStep st = {};
        st.precision = need(c, p, f);
        st.first = f;
        st.last = hi;
        st.split_depth = n;
        st.float_level = i;
        if (i == 0 && (type == 2 || type == 3)) plan_memory_checks(c, &st, f, hi, M, L, type);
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

const PlanConstants CHUDNOVSKY_PLAN = {0.6792553465009138L, 1.472200410569245L,
                                       36.93111616078457L, true};
const PlanConstants RAMANUJAN_PLAN = {1.206753604983153L, 0.8286695775099512L,
                                      21.846215303338088L, false};

}  // namespace

uint64_t pi_chudnovsky_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t type) {
    return plan_series(CHUDNOVSKY_PLAN, plan, M, p, L, type);
}

uint64_t pi_ramanujan_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t type) {
    return plan_series(RAMANUJAN_PLAN, plan, M, p, L, type);
}
