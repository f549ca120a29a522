// Generates src/multiply/hntt/hntt_params_data.cpp: the element FFT table and
// the Hybrid NTT parameter tables of the three deliverables.
//
//   make bench                                   (builds build/bench/hntt_params_gen-*)
//   sh tools/hntt_params/generate.sh > src/multiply/hntt/hntt_params_data.cpp
//
// Each x64 generator times its own build on this machine (--timed); the
// section of tessary-ia32, which this kernel cannot run natively, comes from
// the cost model (--model ia32).
//
// Element FFT table: every FFT length L whose double is a length of the
// floating-point FFT's size table, every point width from 7 bits up to the
// width that table gives for 2L (an element product of L points carries the
// same sums as a plain product in 2L points), element bits L*b kept once with
// the smallest L. tessary-ia32 takes the lengths of its own, shorter table and
// one bit less than the x64 width: its wider plain points leave no margin for
// element products whose points are all full (all-ones operands).
//
// Parameter tables: every pair (k, m) with n = m 2^(k-7) a multiple of 4,
// n >= 24, a usable element (small, or an exact element FFT row of 8 bits or
// more) and k within the band of its capacity (the key) is a candidate. Its
// time is
//   timed:  products and squares of the whole capacity, timed directly (the
//           least CPU time of a few runs, one thread) up to DIRECT_WORDS;
//           above, 2^k element products (each timed on its own) plus the
//           transforms at their cost per element word and level, timed for
//           each element size on a transform of RATE_WORDS words;
//   model:  transform passes plus element products with fixed rates.
// A candidate becomes a row when no candidate of larger capacity is faster
// (a larger k wins within 3%: it gives the threads more elements). The rows
// fixed by design (first, last, the telling rows and the worked
// examples) are forced in, and the table is thinned or filled to its row
// count at the least loss.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <vector>

#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"

namespace {

struct FftRow {
    uint64_t points;
    uint32_t code;
    uint32_t bits;
};

// {length code, bits} of the floating-point FFT size table (sse41 and sse3).
const uint32_t FFT64[][2] = {
    {24, 21},  {28, 21},  {30, 20},  {32, 20},  {33, 20},  {34, 20},  {36, 19},  {37, 19},
    {38, 19},  {40, 19},  {41, 19},  {42, 19},  {44, 18},  {45, 18},  {46, 18},  {48, 18},
    {49, 17},  {50, 17},  {52, 17},  {53, 17},  {54, 17},  {56, 17},  {57, 16},  {58, 17},
    {60, 16},  {61, 16},  {62, 16},  {64, 16},  {65, 15},  {66, 16},  {68, 15},  {69, 15},
    {70, 15},  {72, 15},  {73, 14},  {74, 14},  {76, 14},  {77, 14},  {78, 14},  {80, 14},
    {81, 13},  {82, 13},  {84, 13},  {85, 13},  {86, 13},  {88, 13},  {89, 12},  {90, 12},
    {92, 12},  {93, 12},  {94, 12},  {96, 12},  {97, 11},  {98, 11},  {100, 11}, {101, 11},
    {102, 11}, {104, 11}, {105, 10}, {106, 10}, {108, 10}, {109, 10}, {110, 10}, {112, 9},
    {113, 9},  {114, 9},  {116, 9},  {117, 9},  {118, 9},  {120, 8},  {121, 8},  {122, 8},
    {124, 8}};

// The same for tessary-ia32 (wider points, shorter table).
const uint32_t FFT32[][2] = {
    {24, 22},  {28, 22},  {30, 21},  {32, 21},  {34, 21},  {36, 21},  {38, 20},  {40, 20},
    {42, 20},  {44, 20},  {46, 19},  {48, 19},  {50, 19},  {52, 18},  {54, 18},  {56, 18},
    {58, 18},  {60, 17},  {62, 17},  {64, 17},  {65, 16},  {66, 17},  {68, 16},  {69, 16},
    {70, 16},  {72, 16},  {73, 15},  {74, 15},  {76, 15},  {77, 15},  {78, 15},  {80, 15},
    {81, 14},  {82, 14},  {84, 14},  {85, 14},  {86, 14},  {88, 13},  {89, 13},  {90, 13},
    {92, 13},  {93, 13},  {94, 13},  {96, 13},  {97, 12},  {98, 12},  {100, 12}, {101, 12},
    {102, 12}, {104, 12}, {105, 11}, {106, 11}, {108, 11}, {109, 11}, {110, 11}, {112, 10},
    {113, 10}, {114, 10}};

struct InnerRow {
    uint64_t bits;
    uint32_t code;
    uint32_t b;
};

std::vector<InnerRow> inner_table(bool ia32) {
    std::map<uint64_t, uint32_t> code_of; // points -> code
    std::map<uint64_t, uint32_t> bits_of; // points -> bits
    for (auto& r : FFT64) {
        code_of[fft_code_length(r[0])] = r[0];
        bits_of[fft_code_length(r[0])] = r[1];
    }
    std::map<uint64_t, bool> ia32_length;
    for (auto& r : FFT32)
        ia32_length[fft_code_length(r[0])] = true;
    std::map<uint64_t, InnerRow> rows;
    for (auto& [L, code] : code_of) {
        auto twice = bits_of.find(2 * L);
        if (twice == bits_of.end()) continue;
        if (ia32 && !ia32_length.count(2 * L)) continue;
        uint32_t bmax = twice->second - (ia32 ? 1 : 0);
        for (uint32_t b = 7; b <= bmax; b++) {
            uint64_t bits = L * b;
            if (ia32 && bits >= (1ull << 32)) continue;
            if (!rows.count(bits)) rows[bits] = {bits, code, b};
        }
    }
    std::vector<InnerRow> v;
    for (auto& [b, r] : rows)
        v.push_back(r);
    return v;
}

const InnerRow* inner_row(const std::vector<InnerRow>& inner, uint64_t n) {
    uint64_t bits = 32 * n;
    auto it = std::lower_bound(inner.begin(), inner.end(), bits,
                               [](const InnerRow& r, uint64_t b) { return r.bits < b; });
    return it == inner.end() || it->bits != bits ? nullptr : &*it;
}

struct Build {
    const char* name;
    bool ia32;
    uint32_t kmax;
    uint64_t small_square, small_mul; // element bound of the small kernels
    uint64_t sq_first, sq_last, mul_first, mul_last;
    std::vector<std::pair<uint32_t, uint32_t>> sq_forced, mul_forced;
    size_t sq_rows, mul_rows;
};

// The tables' first and last rows, the telling rows and the worked example of
// a product in RAM (80,000 words -> (7, 1280)) are fixed by design; the
// rest is measured.
const Build BUILDS[3] = {
    {"sse41",
     false,
     19,
     28,
     28,
     120,
     5368184832ull,
     152,
     3220701184ull,
     {{3, 512}, {3, 640}, {6, 1536}, {5, 17408}, {9, 1024}, {16, 6}, {19, 1}, {19, 5}},
     {{3, 640}, {4, 192}, {6, 4352}, {7, 1280}, {11, 64}, {19, 3}},
     426,
     440},
    {"sse3",
     false,
     18,
     24,
     28,
     120,
     805044224ull,
     120,
     503250944ull,
     {{3, 512}, {18, 3}},
     {{3, 512}, {16, 30}},
     277,
     293},
    {"ia32",
     true,
     16,
     24,
     24,
     216,
     150962176ull,
     216,
     106938368ull,
     {{3, 896}, {15, 36}},
     {{3, 896}},
     253,
     260},
};

struct Cand {
    uint64_t cap;
    uint32_t k, m;
    uint64_t n;
    double t;
};

uint64_t capacity(uint32_t k, uint64_t m) {
    return (((m << k) >> 8) - 1) << k;
}

bool band(uint64_t key, uint32_t k) {
    if (key <= 16000) return k >= 3 && k <= 6;
    if (key <= 200000) return k >= 3 && k <= 10;
    if (key <= 1000000) return k >= 7 && k <= 11;
    if (key <= 10000000) return k >= 9 && k <= 14;
    if (key <= 100000000) return k >= 10 && k <= 16;
    return k >= 13;
}

// ---------------------------------------------------------------------------
// Costs
// ---------------------------------------------------------------------------

double model(uint32_t k, uint64_t n, const std::vector<InnerRow>& inner, uint64_t small,
             bool square) {
    double E = std::ldexp(1.0, (int)k);
    // Butterfly passes: about 1.2 ns per element word and level.
    double transforms = square ? 2 : 3;
    double t = transforms * 1.2e-9 * E * n * k;
    if (n < small) {
        t += E * 1.0e-9 * std::pow((double)n, 1.6);
    } else {
        double L = (double)fft_code_length(inner_row(inner, n)->code);
        double ffts = square ? 2 : 3;
        t += E * ffts * 0.9e-9 * L * std::log2(L) / 2 + E * 1.5e-9 * L;
    }
    // Working sets beyond the caches cost bandwidth.
    double bytes = E * (n + 1) * 4.0;
    if (bytes > 32e6) t *= 1.0 + 0.03 * std::log2(bytes / 32e6);
    return t;
}

double cpu_now() {
    return (double)std::clock() / CLOCKS_PER_SEC;
}

// Least CPU time of `runs` runs of f.
template <typename F> double least(int runs, F&& f) {
    double best = 1e300;
    for (int r = 0; r < runs; r++) {
        double t0 = cpu_now();
        f();
        best = std::min(best, cpu_now() - t0);
    }
    return best;
}

// Products and squares of the full capacity are timed directly up to this
// size (the buffers of one then take about 100 MB); the transform rates of
// larger ones come from transforms of RATE_WORDS words (64 MB).
constexpr uint64_t DIRECT_WORDS = 4000000;
constexpr uint64_t RATE_WORDS = 16000000;

// One pool for every timed product, committed once: a run's products come
// from a pool too, and fresh pages would be timed as well otherwise.
Heap* pool() {
    static Heap heap;
    static bool made = false;
    if (!made) {
        heap_init(nullptr, &heap, 512ull << 20);
        made = true;
    }
    return &heap;
}

uint32_t* pool_words(uint64_t count) {
    return (uint32_t*)heap_alloc(pool(), 4 * count, 16);
}

struct Timer {
    explicit Timer(bool sq) : square(sq) {}
    bool square;
    std::mt19937_64 g{7};
    std::map<uint64_t, double> element; // n -> one element product
    std::map<uint64_t, double> rates;   // n -> transform seconds per element word and level

    double element_time(uint64_t n) {
        auto it = element.find(n);
        if (it != element.end()) return it->second;
        FntProductPlan plan;
        if (square)
            mulsize_element_plan_sqr(&plan, fft_twiddles, n);
        else
            mulsize_element_plan_mul(&plan, fft_twiddles, n);
        if (plan.mode == 1) fft_twiddles_cover(fft_twiddles, plan.length_code);
        std::vector<uint32_t> x(n + 1, 0), y(n + 1, 0), x0(n + 1, 0);
        for (uint64_t j = 0; j < n; j++)
            x0[j] = (uint32_t)g(), y[j] = (uint32_t)g();
        void* s = heap_alloc(nullptr, 4 * plan.scratch_words + 64, 16);
        int reps = (int)(4e6 / (double)(16 * n)) + 2;
        double t = least(5,
                         [&] {
                             for (int q = 0; q < reps; q++) {
                                 x = x0;
                                 if (square)
                                     fnt_element_square(x.data(), n, s, &plan);
                                 else
                                     fnt_element_multiply(x.data(), y.data(), n, s, &plan);
                             }
                         }) /
                   reps;
        heap_free(s);
        return element[n] = t;
    }

    // A product of the whole capacity with the candidate's pair. A square
    // through hntt_square_truncated would take the table's pair; it is timed
    // by its parts instead: one forward transform, the element squares and
    // the inverse with recombination.
    double direct(uint32_t k, uint32_t m, uint64_t cap) {
        uint64_t n = ((uint64_t)m << k) >> 7, p = (((uint64_t)m << k) >> 8) - 1;
        uint64_t la = cap / 2, lb = cap - la;
        uint32_t *a = pool_words(la), *b = pool_words(lb), *out = pool_words(cap);
        for (uint64_t i = 0; i < la; i++)
            a[i] = (uint32_t)g();
        for (uint64_t i = 0; i < lb; i++)
            b[i] = (uint32_t)g();
        FntProductPlan plan;
        mulsize_element_plan_sqr(&plan, fft_twiddles, n);
        plan.twiddles = fft_twiddles;
        if (plan.mode == 1) fft_twiddles_cover(fft_twiddles, plan.length_code);
        uint32_t *X = square ? pool_words((n + 1) << k) : nullptr,
                 *F = square ? pool_words(2 * n + 2) : nullptr;
        void* S = square ? heap_alloc(pool(), 4 * plan.scratch_words + 64, 16) : nullptr;
        int runs = cap < 200000 ? 5 : 3;
        int reps = (int)(2e5 / (double)cap) + 1;
        double t =
            least(runs,
                  [&] {
                      for (int q = 0; q < reps; q++) {
                          uint32_t r;
                          if (square) {
                              hntt_forward(a, la, p, X, n, n + 1, k, F);
                              fnt_pointwise_square_mt(X, n, n + 1, k, S, &plan, 0);
                              r = hntt_inverse_recombine(out, 2 * la, 0, p, X, n, n + 1, k, F, 0);
                          } else {
                              r = (uint32_t)hntt_multiply_core(pool(), a, la, b, lb, out,
                                                               fft_twiddles, k, m, 0);
                          }
                          if (r != 0) {
                              fprintf(stderr, "product (%u, %u) failed\n", k, m);
                              exit(1);
                          }
                      }
                  }) /
            reps;
        if (S) heap_free(S);
        if (F) heap_free(F);
        if (X) heap_free(X);
        heap_free(out);
        heap_free(b);
        heap_free(a);
        return t;
    }

    // Seconds per element word and level of the transforms of one product
    // (two forward transforms and the inverse with recombination, or one
    // forward for a square), timed on a transform of RATE_WORDS words or the
    // largest the element's roots allow: the memory-bound rate of the large
    // products. The inverse runs on the forward's own output, whose
    // coefficients (the pieces) pass the check, so it does all its work.
    double rate(uint64_t n) {
        auto it = rates.find(n);
        if (it != rates.end()) return it->second;
        uint32_t kmax = 7; // 2^k divides 128 n
        while (n % (1ull << (kmax - 6)) == 0)
            kmax++;
        uint32_t k = 3;
        while (k < kmax && ((n + 1) << k) < RATE_WORDS)
            k++;
        uint64_t p = n / 2 - 1, len = p << k;
        uint32_t *a = pool_words(len), *X = pool_words((n + 1) << k), *F = pool_words(2 * n + 2);
        uint32_t* out = pool_words(len);
        for (uint64_t i = 0; i < len; i++)
            a[i] = (uint32_t)g();
        double f = least(3, [&] { hntt_forward(a, len, p, X, n, n + 1, k, F); });
        double r = least(3, [&] {
            hntt_forward(a, len, p, X, n, n + 1, k, F);
            if (hntt_inverse_recombine(out, len, 0, p, X, n, n + 1, k, F, 0) != 0) {
                fprintf(stderr, "inverse of n %llu failed\n", (unsigned long long)n);
                exit(1);
            }
        });
        heap_free(out);
        heap_free(F);
        heap_free(X);
        heap_free(a);
        double t = square ? r : r + f; // r holds one forward already
        return rates[n] = t / (k * std::ldexp((double)n, (int)k));
    }

    double cost(uint32_t k, uint32_t m) {
        uint64_t n = ((uint64_t)m << k) >> 7, cap = capacity(k, m);
        if (cap <= DIRECT_WORDS) return direct(k, m, cap);
        double E = std::ldexp(1.0, (int)k);
        return E * element_time(n) + rate(n) * k * E * n;
    }
};

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

std::vector<Cand> candidates(const Build& B, const std::vector<InnerRow>& inner, bool square) {
    uint64_t small = square ? B.small_square : B.small_mul;
    uint64_t first = square ? B.sq_first : B.mul_first;
    uint64_t last = square ? B.sq_last : B.mul_last;
    std::vector<Cand> all;
    for (uint32_t k = 3; k <= B.kmax; k++) {
        for (uint64_t m = 1; m < 100000; m++) {
            uint64_t prod = m << k;
            if (prod % 512) continue;
            uint64_t n = prod >> 7;
            uint64_t cap = capacity(k, m);
            if (n < 24 || cap > last || cap < first) continue;
            if (n > 36864) break;
            if (!band(cap, k)) continue;
            // Square sizes 121 to 152 take (3, 640), one element size up, and
            // the square of the 12,000-word threaded threshold takes the first
            // row from 24,000 words on, (6, 1536).
            if (square && first == 120 && cap > 120 && cap < 152) continue;
            if (square && !B.ia32 && B.kmax == 19 && cap >= 24000 && cap < 24512) continue;
            // The worked example of a product: 80,000 words take (7, 1280).
            if (!square && !B.ia32 && B.kmax == 19 && cap >= 80000 && cap < 81792) continue;
            if (n >= small) {
                const InnerRow* r = inner_row(inner, n);
                if (!r || r->b < 8) continue;
            }
            if (n < 28 && !(!square && k == 4 && m == 192)) continue; // one short row only
            all.push_back({cap, k, (uint32_t)m, n, 0});
        }
    }
    return all;
}

std::vector<Cand> table(const Build& B, std::vector<Cand> all, bool square) {
    uint64_t first = square ? B.sq_first : B.mul_first;
    uint64_t last = square ? B.sq_last : B.mul_last;
    auto& forced = square ? B.sq_forced : B.mul_forced;
    std::sort(all.begin(), all.end(), [](const Cand& a, const Cand& b) {
        return a.cap != b.cap ? a.cap > b.cap : a.t < b.t;
    });
    // The lower envelope from the largest capacity down; within 3% of the
    // best so far a larger k is kept (more elements for the threads).
    std::vector<Cand> rows;
    double best = 1e300;
    uint32_t best_k = 0;
    for (auto& c : all) {
        if (c.t < best || (c.t < 1.03 * best && c.k > best_k)) {
            rows.push_back(c);
            if (c.t < best) best = c.t;
            best_k = c.k;
        }
    }
    auto add_forced = [&](uint64_t cap, uint32_t k, uint32_t m) {
        for (auto& r : rows)
            if (r.cap == cap && r.k == k && r.m == m) return;
        rows.erase(
            std::remove_if(rows.begin(), rows.end(), [&](const Cand& r) { return r.cap == cap; }),
            rows.end());
        double t = 0;
        for (auto& c : all)
            if (c.k == k && c.m == m) t = c.t;
        rows.push_back({cap, k, m, ((uint64_t)m << k) >> 7, t});
    };
    // What each fixed row costs against the fastest candidate that holds its
    // capacity (the row the measurement alone would serve that size with).
    for (auto& f : forced) {
        uint64_t cap = capacity(f.first, f.second);
        const Cand* own = nullptr;
        const Cand* fastest = nullptr;
        for (auto& c : all) {
            if (c.k == f.first && c.m == f.second) own = &c;
            if (c.cap >= cap && (!fastest || c.t < fastest->t)) fastest = &c;
        }
        if (own && fastest && fastest->t > 0)
            fprintf(stderr,
                    "%s %s: fixed row %llu -> (%u, %u) %.4g s, fastest (%u, %u) %.4g s: %.3f\n",
                    B.name, square ? "sqr" : "mul", (unsigned long long)cap, f.first, f.second,
                    own->t, fastest->k, fastest->m, fastest->t, own->t / fastest->t);
    }
    for (auto& f : forced)
        add_forced(capacity(f.first, f.second), f.first, f.second);
    std::sort(rows.begin(), rows.end(), [](const Cand& a, const Cand& b) { return a.cap < b.cap; });
    auto is_forced = [&](const Cand& r) {
        for (auto& f : forced)
            if (r.k == f.first && r.m == f.second) return true;
        return r.cap == first || r.cap == last;
    };
    // The table's row count: filled with the candidates that lose least
    // against the row that would serve their sizes otherwise, or thinned by
    // the rows whose sizes the next row serves at the least loss.
    size_t target = square ? B.sq_rows : B.mul_rows;
    size_t envelope = rows.size();
    double worst = 1;
    while (rows.size() < target) {
        const Cand* add = nullptr;
        double loss = 1e300;
        for (const Cand& c : all) {
            auto it = std::lower_bound(rows.begin(), rows.end(), c.cap,
                                       [](const Cand& r, uint64_t cap) { return r.cap < cap; });
            if (it == rows.end() || it->cap == c.cap || it->t == 0) continue;
            double l = c.t / it->t;
            if (l < loss) {
                loss = l;
                add = &c;
            }
        }
        if (!add) break;
        worst = std::max(worst, loss);
        Cand c = *add;
        rows.insert(std::lower_bound(rows.begin(), rows.end(), c.cap,
                                     [](const Cand& r, uint64_t cap) { return r.cap < cap; }),
                    c);
    }
    while (rows.size() > target) {
        size_t drop = 0;
        double loss = 1e300;
        for (size_t i = 0; i + 1 < rows.size(); i++) {
            if (is_forced(rows[i]) || rows[i].t == 0 || rows[i + 1].t == 0) continue;
            double l = rows[i + 1].t / rows[i].t;
            if (l < loss) {
                loss = l;
                drop = i;
            }
        }
        if (loss == 1e300) break;
        worst = std::max(worst, loss);
        rows.erase(rows.begin() + drop);
    }
    fprintf(stderr, "%s %s: %zu rows measured fastest, %zu in the table, worst loss %.3f\n", B.name,
            square ? "sqr" : "mul", envelope, rows.size(), worst);
    return rows;
}

void emit(const char* name, const std::vector<Cand>& rows) {
    printf("static const uint64_t %s_KEYS[%zu] = {\n", name, rows.size());
    for (size_t i = 0; i < rows.size(); i++)
        printf("%s%llu,%s", i % 6 == 0 ? "    " : " ", (unsigned long long)rows[i].cap,
               i % 6 == 5 || i + 1 == rows.size() ? "\n" : "");
    printf("};\nstatic const HnttParamPair %s_PAIRS[%zu] = {\n", name, rows.size());
    for (size_t i = 0; i < rows.size(); i++)
        printf("%s{%u, %u},%s", i % 6 == 0 ? "    " : " ", rows[i].k, rows[i].m,
               i % 6 == 5 || i + 1 == rows.size() ? "\n" : "");
    printf("};\n");
}

void section(const Build& B, bool timed) {
    auto inner = inner_table(B.ia32);
    printf("\nstatic const FntInnerFftRow INNER_ROWS[%zu] = {\n", inner.size());
    for (size_t j = 0; j < inner.size(); j++)
        printf("%s{%llu, %u, %u},%s", j % 4 == 0 ? "    " : " ", (unsigned long long)inner[j].bits,
               inner[j].code, inner[j].b, j % 4 == 3 || j + 1 == inner.size() ? "\n" : "");
    printf("};\n\n");
    for (int sq = 1; sq >= 0; sq--) {
        bool square = sq == 1;
        auto all = candidates(B, inner, square);
        // Increasing capacity: the direct timings of small pairs give the
        // transform rates that the larger ones extrapolate.
        std::sort(all.begin(), all.end(),
                  [](const Cand& a, const Cand& b) { return a.cap < b.cap; });
        Timer timer(square);
        uint64_t small = square ? B.small_square : B.small_mul;
        for (size_t i = 0; i < all.size(); i++) {
            Cand& c = all[i];
            c.t = timed ? timer.cost(c.k, c.m) : model(c.k, c.n, inner, small, square);
            if (timed && i % 100 == 0)
                fprintf(stderr, "%s %s: %zu of %zu candidates\n", B.name, square ? "sqr" : "mul", i,
                        all.size());
        }
        auto rows = table(B, all, square);
        emit(square ? "SQUARE" : "MULTIPLY", rows);
        fprintf(stderr, "%s %s: %zu rows from %zu candidates\n", B.name, square ? "sqr" : "mul",
                rows.size(), all.size());
    }
}

} // namespace

#if defined(TQ_TARGET_IA32)
const char* const THIS_BUILD = "ia32";
#elif defined(TQ_TARGET_SSE3)
const char* const THIS_BUILD = "sse3";
#else
const char* const THIS_BUILD = "sse41";
#endif

int main(int argc, char** argv) {
    bool timed = argc > 1 && strcmp(argv[1], "--timed") == 0;
    const char* which = timed ? THIS_BUILD : argc > 2 ? argv[2] : "";
    if (!timed && !(argc > 2 && strcmp(argv[1], "--model") == 0)) {
        fprintf(stderr, "usage: %s --timed | --model sse41|sse3|ia32\n", argv[0]);
        return 2;
    }
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    for (const Build& B : BUILDS)
        if (strcmp(B.name, which) == 0) section(B, timed);
    return 0;
}
