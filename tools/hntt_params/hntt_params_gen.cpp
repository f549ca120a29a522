// Generates src/multiply/hntt/hntt_params_data.cpp: the element FFT table and
// the Hybrid NTT parameter tables of the three deliverables.
//
//   g++ -std=c++20 -O2 tools/hntt_params/hntt_params_gen.cpp -o /tmp/hntt_params_gen
//   /tmp/hntt_params_gen > src/multiply/hntt/hntt_params_data.cpp
//
// Element FFT table: every FFT length L whose double is a length of the
// floating-point FFT's size table, every point width from 7 bits up to the
// width that table gives for 2L (an element product of L points carries the
// same sums as a plain product in 2L points), element bits L*b kept once with
// the smallest L. tessary-ia32 takes the lengths of its own, shorter table and
// one bit less than the x64 width: its wider plain points leave no margin for
// element products whose points are all full (all-ones operands).
//
// Parameter tables: for every pair (k, m) with n = m 2^(k-7) a multiple of 4,
// n >= 24 and a usable element (small, or an exact element FFT row) the time
// of one product is modelled as transform passes plus element products; a pair
// becomes a row when no pair of larger capacity is faster. The k of a row is
// kept within the band of its key, and the rows that callers rely on (first,
// last, the threaded threshold rows) are forced in.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

struct FftRow { uint64_t points; uint32_t code; uint32_t bits; };

// {length code, bits} of the floating-point FFT size table (sse41 and sse3).
static const uint32_t FFT64[][2] = {
    {24, 21}, {28, 21}, {30, 20}, {32, 20}, {33, 20}, {34, 20}, {36, 19}, {37, 19}, {38, 19},
    {40, 19}, {41, 19}, {42, 19}, {44, 18}, {45, 18}, {46, 18}, {48, 18}, {49, 17}, {50, 17},
    {52, 17}, {53, 17}, {54, 17}, {56, 17}, {57, 16}, {58, 17}, {60, 16}, {61, 16}, {62, 16},
    {64, 16}, {65, 15}, {66, 16}, {68, 15}, {69, 15}, {70, 15}, {72, 15}, {73, 14}, {74, 14},
    {76, 14}, {77, 14}, {78, 14}, {80, 14}, {81, 13}, {82, 13}, {84, 13}, {85, 13}, {86, 13},
    {88, 13}, {89, 12}, {90, 12}, {92, 12}, {93, 12}, {94, 12}, {96, 12}, {97, 11}, {98, 11},
    {100, 11}, {101, 11}, {102, 11}, {104, 11}, {105, 10}, {106, 10}, {108, 10}, {109, 10},
    {110, 10}, {112, 9}, {113, 9}, {114, 9}, {116, 9}, {117, 9}, {118, 9}, {120, 8}, {121, 8},
    {122, 8}, {124, 8}};

// The same for tessary-ia32 (wider points, shorter table).
static const uint32_t FFT32[][2] = {
    {24, 22}, {28, 22}, {30, 21}, {32, 21}, {34, 21}, {36, 21}, {38, 20}, {40, 20}, {42, 20},
    {44, 20}, {46, 19}, {48, 19}, {50, 19}, {52, 18}, {54, 18}, {56, 18}, {58, 18}, {60, 17},
    {62, 17}, {64, 17}, {65, 16}, {66, 17}, {68, 16}, {69, 16}, {70, 16}, {72, 16}, {73, 15},
    {74, 15}, {76, 15}, {77, 15}, {78, 15}, {80, 15}, {81, 14}, {82, 14}, {84, 14}, {85, 14},
    {86, 14}, {88, 13}, {89, 13}, {90, 13}, {92, 13}, {93, 13}, {94, 13}, {96, 13}, {97, 12},
    {98, 12}, {100, 12}, {101, 12}, {102, 12}, {104, 12}, {105, 11}, {106, 11}, {108, 11},
    {109, 11}, {110, 11}, {112, 10}, {113, 10}, {114, 10}};

static uint64_t code_points(uint32_t c) {
    uint32_t s = c >> 2;
    switch (c & 3) {
        case 0: return 1ull << s;
        case 2: return 3ull << (s - 1);
        case 1: return 5ull << (s - 2);
    }
    return 0;
}

struct InnerRow { uint64_t bits; uint32_t code; uint32_t b; };

static std::vector<InnerRow> inner_table(bool ia32) {
    std::map<uint64_t, uint32_t> code_of;  // points -> code
    std::map<uint64_t, uint32_t> bits_of;  // points -> bits
    auto take = [&](const uint32_t(*rows)[2], size_t count) {
        for (size_t i = 0; i < count; i++) {
            code_of[code_points(rows[i][0])] = rows[i][0];
            bits_of[code_points(rows[i][0])] = rows[i][1];
        }
    };
    take(FFT64, sizeof FFT64 / sizeof FFT64[0]);
    std::map<uint64_t, bool> ia32_length;
    for (auto& r : FFT32) ia32_length[code_points(r[0])] = true;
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
    for (auto& [b, r] : rows) v.push_back(r);
    return v;
}

struct Build {
    const char* macro;
    bool ia32;
    uint32_t kmax;
    uint64_t small_square, small_mul;  // element bound of the small kernels
    uint64_t sq_first, sq_last, mul_first, mul_last;
    std::vector<std::pair<uint32_t, uint32_t>> sq_forced, mul_forced;
    size_t sq_rows, mul_rows;
};

struct Cand { uint64_t cap; uint32_t k, m; uint64_t n; double t; };

static double model(uint32_t k, uint64_t n, const std::vector<InnerRow>& inner, uint64_t small,
                    bool square) {
    double E = std::ldexp(1.0, (int)k);
    // Butterfly passes: about 3 word passes per element and level (measured:
    // about 1.2 ns per element word and level on the x64 builds).
    double transforms = square ? 2 : 3;
    double t = transforms * 1.2e-9 * E * n * k;
    if (n < small) {
        t += E * 1.0e-9 * std::pow((double)n, 1.6);
    } else {
        uint64_t bits = 32 * n;
        auto it = std::lower_bound(inner.begin(), inner.end(), bits,
                                   [](const InnerRow& r, uint64_t b) { return r.bits < b; });
        double L = (double)code_points(it->code);
        double ffts = square ? 2 : 3;
        t += E * ffts * 0.9e-9 * L * std::log2(L) / 2 + E * 1.5e-9 * L;
    }
    // Working sets beyond the caches cost bandwidth.
    double bytes = E * (n + 1) * 4.0;
    if (bytes > 32e6) t *= 1.0 + 0.03 * std::log2(bytes / 32e6);
    return t;
}

static bool band(uint64_t key, uint32_t k) {
    if (key <= 16000) return k >= 3 && k <= 6;
    if (key <= 200000) return k >= 3 && k <= 10;
    if (key <= 1000000) return k >= 7 && k <= 11;
    if (key <= 10000000) return k >= 9 && k <= 14;
    if (key <= 100000000) return k >= 10 && k <= 16;
    return k >= 13;
}

static std::vector<Cand> table(const Build& B, const std::vector<InnerRow>& inner, bool square) {
    uint64_t small = square ? B.small_square : B.small_mul;
    uint64_t first = square ? B.sq_first : B.mul_first;
    uint64_t last = square ? B.sq_last : B.mul_last;
    auto& forced = square ? B.sq_forced : B.mul_forced;
    std::vector<Cand> all;
    for (uint32_t k = 3; k <= B.kmax; k++) {
        for (uint64_t m = 1; m < 100000; m++) {
            uint64_t prod = m << k;
            if (prod % 512) continue;
            uint64_t n = prod >> 7, p = (prod >> 8) - 1;
            uint64_t cap = p << k;
            if (n < 24 || cap > last || cap < first) continue;
            if (n > 36864) break;
            if (!band(cap, k)) continue;
            // Square sizes 121 to 152 take (3, 640), one element size up, and
            // the square of the 12,000-word threaded threshold takes the first
            // row from 24,000 words on, (6, 1536).
            if (square && first == 120 && cap > 120 && cap < 152) continue;
            if (square && !B.ia32 && B.kmax == 19 && cap >= 24000 && cap < 24512) continue;
            if (n >= small) {
                uint64_t bits = 32 * n;
                auto it = std::lower_bound(inner.begin(), inner.end(), bits,
                                           [](const InnerRow& r, uint64_t b) { return r.bits < b; });
                if (it == inner.end() || it->bits != bits) continue;
                if (it->b < 8) continue;
            } else if (n < 24) {
                continue;
            }
            if (n < 28 && !(square ? false : (k == 4 && m == 192))) continue;  // one short row only
            all.push_back({cap, k, (uint32_t)m, n, model(k, n, inner, small, square)});
        }
    }
    std::sort(all.begin(), all.end(), [](const Cand& a, const Cand& b) {
        return a.cap != b.cap ? a.cap > b.cap : a.t < b.t;
    });
    std::vector<Cand> rows;
    double best = 1e300;
    for (auto& c : all) {
        if (c.t < best) { rows.push_back(c); best = c.t; }
    }
    for (auto& f : forced) {
        uint64_t prod = (uint64_t)f.second << f.first;
        uint64_t cap = ((prod >> 8) - 1) << f.first;
        bool have = false;
        for (auto& r : rows) have |= r.cap == cap && r.k == f.first && r.m == f.second;
        if (!have) {
            rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Cand& r) { return r.cap == cap; }),
                       rows.end());
            rows.push_back({cap, f.first, f.second, prod >> 7, 0});
        }
    }
    std::sort(rows.begin(), rows.end(), [](const Cand& a, const Cand& b) { return a.cap < b.cap; });
    // Thin to the build's row count: drop the row whose range the next row
    // serves at the smallest relative loss, never a forced row.
    size_t target = square ? B.sq_rows : B.mul_rows;
    auto is_forced = [&](const Cand& r) {
        for (auto& f : forced) if (r.k == f.first && r.m == f.second) return true;
        return r.cap == first || r.cap == last;
    };
    // Or fill up to it with the candidates that cost least over the row that
    // would otherwise serve their range.
    while (rows.size() < target) {
        const Cand* add = nullptr;
        double loss = 1e300;
        for (const Cand& c : all) {
            auto it = std::lower_bound(rows.begin(), rows.end(), c.cap,
                                       [](const Cand& r, uint64_t cap) { return r.cap < cap; });
            if (it == rows.end() || it->cap == c.cap || it->t == 0) continue;
            double l = c.t / it->t;
            if (l < loss) { loss = l; add = &c; }
        }
        if (!add) break;
        Cand c = *add;
        rows.insert(std::lower_bound(rows.begin(), rows.end(), c.cap,
                                     [](const Cand& r, uint64_t cap) { return r.cap < cap; }), c);
    }
    while (rows.size() > target) {
        size_t drop = 0;
        double loss = 1e300;
        for (size_t i = 0; i + 1 < rows.size(); i++) {
            if (is_forced(rows[i]) || rows[i].t == 0 || rows[i + 1].t == 0) continue;
            double l = rows[i + 1].t / rows[i].t;
            if (l < loss) { loss = l; drop = i; }
        }
        if (loss == 1e300) break;
        rows.erase(rows.begin() + drop);
    }
    return rows;
}

static void emit(const char* name, const std::vector<Cand>& rows) {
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

int main() {
    Build builds[3] = {
        {"TQ_TARGET_SSE41", false, 19, 28, 28, 120, 5368184832ull, 152, 3220701184ull,
         {{3, 512}, {3, 640}, {6, 1536}, {5, 17408}, {9, 1024}, {16, 6}, {19, 1}, {19, 5}},
         {{3, 640}, {4, 192}, {6, 4352}, {11, 64}, {19, 3}}, 426, 440},
        {"TQ_TARGET_SSE3", false, 18, 24, 28, 120, 805044224ull, 120, 503250944ull,
         {{3, 512}, {18, 3}}, {{3, 512}, {16, 30}}, 277, 293},
        {"TQ_TARGET_IA32", true, 16, 24, 24, 216, 150962176ull, 216, 106938368ull,
         {{3, 896}, {15, 36}}, {{3, 896}}, 253, 260},
    };
    printf("// Generated by tools/hntt_params/hntt_params_gen.cpp; do not edit.\n");
    printf("#include \"multiply/hntt/hntt.h\"\n\n");
    for (int i = 0; i < 3; i++) {
        const Build& B = builds[i];
        printf(i == 0 ? "#if defined(TQ_TARGET_IA32)\n" : "");
        (void)B;
    }
    int order[3] = {2, 1, 0};
    for (int oi = 0; oi < 3; oi++) {
        const Build& B = builds[order[oi]];
        if (oi == 1) printf("#elif defined(TQ_TARGET_SSE3)\n");
        if (oi == 2) printf("#else  // tessary-sse41\n");
        auto inner = inner_table(B.ia32);
        printf("\nstatic const FntInnerFftRow INNER_ROWS[%zu] = {\n", inner.size());
        for (size_t j = 0; j < inner.size(); j++)
            printf("%s{%llu, %u, %u},%s", j % 4 == 0 ? "    " : " ", (unsigned long long)inner[j].bits,
                   inner[j].code, inner[j].b, j % 4 == 3 || j + 1 == inner.size() ? "\n" : "");
        printf("};\n\n");
        auto sq = table(B, inner, true);
        auto mu = table(B, inner, false);
        emit("SQUARE", sq);
        emit("MULTIPLY", mu);
        fprintf(stderr, "%s: inner %zu square %zu multiply %zu\n", B.macro, inner.size(), sq.size(),
                mu.size());
    }
    printf("#endif\n\n");
    printf("const FntInnerFftRow* const FNT_INNER_FFT_TABLE = INNER_ROWS;\n");
    printf("const uint32_t FNT_INNER_FFT_ROWS = sizeof INNER_ROWS / sizeof INNER_ROWS[0];\n");
    printf("const HnttParamTable HNTT_SQUARE_PARAMS = {sizeof SQUARE_KEYS / 8, SQUARE_KEYS, SQUARE_PAIRS};\n");
    printf("const HnttParamTable HNTT_MULTIPLY_PARAMS = {sizeof MULTIPLY_KEYS / 8, MULTIPLY_KEYS, MULTIPLY_PAIRS};\n");
    return 0;
}
