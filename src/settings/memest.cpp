// Memory and disk estimates of the constants, before a run.
//
// A binary-splitting series grows its split values with the number of terms
// while the precision still to be gained shrinks with it. The estimate finds
// the term count A where the two meet (the crossover), costs the numbers alive
// there plus the product at that size, and compares it with the final stage at
// full precision and the decimal conversion. All figures are byte counts;
// floating-point quantities truncate toward zero.
#include <cmath>

#include "bignum/bignum.h"
#include "settings/settings.h"
#include "runtime/runtime.h"

namespace {

// ln of one 32-bit word: dividing a natural logarithm by it gives words.
const double LN_WORD = 32.0 * 0.6931471805599453;
const double LN2 = 0.6931471805599453;

// Stirling's ln(x!): (x + 1/2)(ln x - 1) + 1/2 + ln(2 pi)/2.
double stirling(double x) {
    return (x + 0.5) * (std::log(x) - 1.0) + 1.4189385332046727;
}

uint64_t max64(uint64_t a, uint64_t b) {
    return a > b ? a : b;
}

enum SeriesKind {
    SERIES_PI_CHUDNOVSKY,
    SERIES_PI_RAMANUJAN,
    SERIES_ZETA3_2,
    SERIES_ZETA3_1,
    SERIES_CATALAN_LUPAS,
    SERIES_ARCCOTH
};

struct Series {
    SeriesKind kind;
    double alpha, beta; // terms per word and words per term
};

// Words of the split values after A terms. The constants are the logarithms
// of each series' growth per term: ln 10939058860032000 (Chudnovsky),
// ln 3073907232 (Ramanujan), ln 110592 (Zeta(3) formula 2) and 8 ln 2 (Lupas).
double series_size(const Series& s, double a) {
    switch (s.kind) {
    case SERIES_PI_CHUDNOVSKY:
        return (36.93111616078457 * a + 3 * stirling(a + 1)) / LN_WORD;
    case SERIES_PI_RAMANUJAN:
        return (21.846215303338088 * a + 3 * stirling(a + 1)) / LN_WORD;
    case SERIES_ZETA3_2:
        return (11.613603032723672 * a + 8 * stirling(a + 1)) / LN_WORD;
    case SERIES_ZETA3_1:
        return 2.5 * stirling(2 * a + 1) / LN_WORD;
    case SERIES_CATALAN_LUPAS:
        return (5.545177444479562 * a + 4 * stirling(a + 1)) / LN_WORD;
    case SERIES_ARCCOTH:
        return s.beta * a + stirling(2 * a + 1) / (2 * LN_WORD);
    }
    return 0;
}

// The ratio u of the series at l = N0 terms.
double series_ratio(const Series& s, double l) {
    switch (s.kind) {
    case SERIES_PI_CHUDNOVSKY:
        return (0.5 * stirling(2 * l + 1) + stirling(6 * l + 1) / 3) /
               (36.93111616078457 * l + 3 * stirling(l + 1));
    case SERIES_PI_RAMANUJAN:
        return (0.75 * stirling(4 * l + 1) - LN2 * l) /
               (21.846215303338088 * l + 3 * stirling(l + 1));
    case SERIES_ZETA3_2:
        return (5 * stirling(l + 1) + 1.5 * stirling(2 * l + 1)) /
               (8 * stirling(l + 1) + 11.613603032723672 * l);
    case SERIES_ZETA3_1:
        return 2 * stirling(l + 1) / stirling(2 * l + 1);
    case SERIES_CATALAN_LUPAS:
        return (4 * stirling(l + 1) + LN2 * l) / (4 * stirling(l + 1) + 5.545177444479562 * l);
    case SERIES_ARCCOTH: {
        double f = stirling(2 * l + 1) / (2 * LN_WORD);
        return f / (l * s.beta + f);
    }
    }
    return 0;
}

uint64_t series_rem(const Series& s, uint64_t n, uint64_t a) {
    double r = (double)n - s.beta * (double)a;
    return r > 0 ? (uint64_t)r : 0;
}

struct Crossover {
    uint64_t A, B;
    double u;
};

// Binary search for the first term count whose split values outgrow the
// precision still to be gained.
Crossover series_crossover(const Series& s, uint64_t n) {
    uint64_t n0 = s.kind == SERIES_ARCCOTH ? (uint64_t)((double)n / s.beta) + 1
                                           : (uint64_t)(s.alpha * (double)n) + 1;
    Crossover c;
    c.u = series_ratio(s, (double)n0);
    double size0 = series_size(s, 0);
    uint64_t lo = 0, hi = n0;
    while (hi - lo > 1) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (series_size(s, (double)mid) < size0 + (double)series_rem(s, n, mid))
            lo = mid;
        else
            hi = mid;
    }
    c.A = hi;
    c.B = series_rem(s, n, hi);
    return c;
}

uint64_t alive_bytes(const Crossover& c) {
    return 8 * c.B + 4 * (uint64_t)((c.u + 2) * (double)c.B);
}

uint64_t form_ram(const Crossover& c, uint64_t n, uint32_t k) {
    uint64_t product =
        max64(mulsize_multiply_memory(c.B, k), mulsize_multiply_memory_mt(c.B, k, 1, 1));
    return max64(8 * n + alive_bytes(c) + product, mulsize_multiply_memory(n, k) + 12 * n);
}

// A product in place on numbers in swap writes its result to a store of its
// own before the operand's store goes, so a merge in swap also holds the
// operand it replaces: half the step, B/2 words.
uint64_t replaced_operand_bytes(const Crossover& c) {
    return 2 * c.B;
}

uint64_t form_basic(const Crossover& c, uint64_t n) {
    return max64(4 * n + alive_bytes(c) + replaced_operand_bytes(c), 12 * n);
}

uint64_t form_advanced(const Crossover& c, uint64_t n, uint32_t k) {
    return max64(4 * n + alive_bytes(c) + mulsize_multiply_memory(c.B, k),
                 mulsize_multiply_memory(n, k) + 12 * n);
}

Series series_of(SeriesKind kind) {
    switch (kind) {
    case SERIES_PI_CHUDNOVSKY:
        return {kind, 0.6792553465009138, 1.472200410569245};
    case SERIES_PI_RAMANUJAN:
        return {kind, 1.206753604983153, 0.8286695775099512};
    case SERIES_ZETA3_2:
        return {kind, 1.909890472011108, 0.5235902344426083};
    case SERIES_ZETA3_1:
        return {kind, 3.2, 0.3125};
    default:
        return {SERIES_CATALAN_LUPAS, 16, 0.0625};
    }
}

Series arccoth_series(uint32_t x) {
    double lx = std::log((double)x);
    return {SERIES_ARCCOTH, 0, 2 * lx / LN_WORD};
}

// Every estimate has one shape per mode: Ram Only holds everything in memory
// and needs no disk; Basic Swap holds the Hybrid NTT working set in memory and
// its numbers on disk; Advanced Swap needs no memory of its own (the user's
// cap) and keeps everything on disk.
struct ModeFigures {
    uint64_t ram_memory, basic_disk, advanced_disk;
};

void write_mode(int32_t mode, uint64_t n, uint32_t k, const ModeFigures& f, uint64_t* memory,
                uint64_t* disk) {
    switch (mode) {
    case 1:
        *memory = f.ram_memory;
        *disk = 0;
        break;
    case 2:
        *memory = mulsize_hntt_bytes(n, k);
        *disk = f.basic_disk;
        break;
    case 3:
        *memory = 0;
        *disk = f.advanced_disk;
        break;
    default:
        break;
    }
}

// The common table row of Pi, Zeta(3) and Catalan (Lupas).
ModeFigures series_figures(const Series& s, uint64_t n, uint32_t k) {
    Crossover c = series_crossover(s, n);
    uint64_t conv = memest_sqrt_family(n, k);
    return {max64(form_ram(c, n, k), conv), max64(form_basic(c, n), memest_base_conversion(n)),
            max64(form_advanced(c, n, k), conv)};
}

bool mode_known(int32_t mode) {
    return mode >= 1 && mode <= 3;
}

void log_by_mode(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint32_t x,
                 uint64_t* memory, uint64_t* disk) {
    if (!mode_known(mode)) return;
    Crossover c = series_crossover(arccoth_series(x), n);
    uint64_t conv = memest_sqrt_family(n, k), table = memest_base_conversion(n);
    ModeFigures f;
    if (algorithm == 0 || algorithm == 1)
        f = {max64(4 * n + form_ram(c, n, k), conv), max64(table, 4 * n + form_basic(c, n)),
             max64(4 * n + form_ram(c, n, k), conv)};
    else // both formulas share the ArcCoth(99) series
        f = {max64(8 * n + form_ram(c, n, k), 4 * n + conv),
             max64(table, 12 * n + form_basic(c, n)),
             max64(8 * n + form_advanced(c, n, k), 4 * n + conv)};
    write_mode(mode, n, k, f, memory, disk);
}

// h >= 16: halvings L until below 16, W = h * 2^L; the table of powers of 10^9.
struct ConversionShape {
    uint64_t g, W, T, E;
    uint32_t L;
};

ConversionShape conversion_shape(uint64_t n) {
    ConversionShape c;
    // Words of base 10^9 in an n-word result: 32 log10(2) / 9 per word.
    c.g = (uint64_t)(1.070328873471933 * (double)n);
    uint64_t h = c.g + 2;
    c.L = 0;
    c.W = 0;
    if (h >= 16) {
        while (h >= 16) {
            h = (h + 1) / 2;
            c.L++;
        }
        c.W = h << c.L;
    }
    c.T = (uint64_t)(1.7 * (double)c.W);
    c.E = c.L > 0 ? (uint64_t)(0.9342922766870708 * (double)c.W / 2) : 0;
    return c;
}

// Products from 16 Hybrid NTT thresholds on are costed at 85 % of the size.
uint64_t reduced_product_words(uint64_t n) {
    return n < 16 * MUL_HNTT_THRESHOLD ? n : (uint64_t)(0.85 * (double)n);
}

} // namespace

uint64_t memest_base_conversion(uint64_t n) {
    ConversionShape c = conversion_shape(n);
    uint64_t first = 4 * n + 4 * (uint64_t)(1.7 * (double)n) + 4 * c.T;
    uint64_t second = 4 * n + 4 * c.g + 4 * c.T + (c.L > 0 ? 16 * c.E : 0);
    return max64(first, second);
}

uint64_t memest_sqrt_family(uint64_t n, uint32_t k) {
    ConversionShape c = conversion_shape(n);
    uint64_t first = 4 * n + 4 * (uint64_t)(1.7 * (double)n) + 4 * c.T +
                     mulsize_multiply_memory(reduced_product_words(n), k);
    uint64_t second = 4 * n + 4 * c.g + 4 * c.T;
    if (c.L > 0)
        second += 16 * c.E + mulsize_multiply_memory_mt(reduced_product_words(c.E), k, 2, 2);
    return max64(first, second);
}

void memest_pi(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
               uint64_t* disk) {
    if (!mode_known(mode) || (algorithm != 0 && algorithm != 1)) return;
    Series s = series_of(algorithm == 0 ? SERIES_PI_CHUDNOVSKY : SERIES_PI_RAMANUJAN);
    write_mode(mode, n, k, series_figures(s, n, k), memory, disk);
}

void memest_zeta3(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
                  uint64_t* disk) {
    if (!mode_known(mode) || (algorithm != 0 && algorithm != 1)) return;
    Series s = series_of(algorithm == 0 ? SERIES_ZETA3_2 : SERIES_ZETA3_1);
    write_mode(mode, n, k, series_figures(s, n, k), memory, disk);
}

void memest_catalan(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
                    uint64_t* disk) {
    if (!mode_known(mode) || (algorithm != 0 && algorithm != 1)) return;
    Series s = series_of(SERIES_CATALAN_LUPAS);
    if (algorithm == 0) {
        write_mode(mode, n, k, series_figures(s, n, k), memory, disk);
        return;
    }
    // Ramanujan's formula: Pi and log(2 + sqrt 3) alongside the series, its
    // products costed at full size.
    Crossover c = series_crossover(s, n);
    double a = (double)c.A;
    uint64_t t = (uint64_t)((2 * (8.317766166719343 * a + 6 * stirling(a + 1)) + LN2 * a +
                             2 * stirling(a + 1)) /
                            LN_WORD);
    uint64_t mn = mulsize_multiply_memory(n, k);
    uint64_t ram = max64(
        8 * n + 12 * c.B + 4 * t + max64(mn, mulsize_multiply_memory_mt(n, k, 1, 1)), mn + 12 * n);
    uint64_t basic = max64(4 * n + 12 * c.B + 4 * t + replaced_operand_bytes(c), 12 * n);
    write_mode(mode, n, k, {ram, basic, ram}, memory, disk);
}

void memest_log2(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
                 uint64_t* disk) {
    uint32_t x = algorithm == 0 ? 26 : algorithm == 1 ? 251 : 99;
    log_by_mode(n, k, algorithm, mode, x, memory, disk);
}

void memest_log10(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
                  uint64_t* disk) {
    uint32_t x = algorithm == 0 ? 251 : 99;
    log_by_mode(n, k, algorithm, mode, x, memory, disk);
}

void memest_e(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
              uint64_t* disk) {
    if (!mode_known(mode)) return;
    uint64_t half = n / 2;
    uint64_t mh = mulsize_multiply_memory(half, k), mn = mulsize_multiply_memory(n, k);
    uint64_t mth = mulsize_multiply_memory_mt(half, k, 1, 1);
    uint64_t conv = memest_sqrt_family(n, k);
    uint64_t table = memest_base_conversion(n);
    ModeFigures f;
    if (algorithm == 0 || algorithm == 1)
        f = {max64(max64(16 * n + max64(mh, mth), 12 * n + mn), conv), max64(table, 12 * n),
             max64(12 * n + max64(mh, mn), conv)};
    else // compute and verify: both results at once
        f = {max64(4 * n + max64(20 * n + max64(mh, mth), 16 * n + mn), 4 * n + conv),
             max64(table, 24 * n), max64(4 * n + 16 * n + max64(mh, mn), 4 * n + conv)};
    write_mode(mode, n, k, f, memory, disk);
}

void memest_euler(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
                  uint64_t* disk) {
    if (!mode_known(mode)) return;
    // The product levels of the threaded series, two levels deeper than the
    // thread exponent: level j halves the operand (plus 10 words) and runs 2^j
    // products at once.
    uint64_t p = mulsize_multiply_memory(n, k);
    if (k > 0) {
        uint64_t a = n;
        for (uint32_t j = 1; j <= k + 2; j++) {
            a = a / 2 + 10;
            p = max64(p, mulsize_multiply_memory(a, k + 2 - j) << j);
        }
    }
    // Compute and verify keeps three more numbers of n words.
    bool single = algorithm == 0 || algorithm == 1;
    uint64_t ram = p + (single ? 64 : 76) * n;
    write_mode(mode, n, k, {ram, (single ? 48 : 60) * n, ram}, memory, disk);
}

typedef void (*ConstantEstimator)(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode,
                                  uint64_t* memory, uint64_t* disk);

// By constant id; Sqrt(n) and the Golden Ratio have the closed form below.
static const ConstantEstimator CONSTANT_ESTIMATORS[CONSTANT_ID_COUNT] = {
    nullptr, nullptr, memest_e,     memest_pi,      memest_log2,  memest_log10,
    nullptr, nullptr, memest_zeta3, memest_catalan, memest_euler,
};

void memest_by_precision(uint32_t id, uint64_t n, int32_t algorithm, uint32_t k, int32_t mode,
                         uint64_t* memory, uint64_t* disk) {
    switch (id) {
    case CONSTANT_SQRT:
    case CONSTANT_GOLDEN: {
        uint64_t conv = memest_sqrt_family(n, k);
        write_mode(mode, n, k, {conv, memest_base_conversion(n), conv}, memory, disk);
        break;
    }
    default:
        if (id < CONSTANT_ID_COUNT && CONSTANT_ESTIMATORS[id])
            CONSTANT_ESTIMATORS[id](n, k, algorithm, mode, memory, disk);
        break;
    }
}

void memest_by_constant(uint32_t id, uint64_t decimal_digits, int32_t algorithm, uint32_t k,
                        int32_t mode, uint64_t* memory, uint64_t* disk) {
    memest_by_precision(id, settings_precision_of(decimal_digits), algorithm, k, mode, memory,
                        disk);
}
