// The process-wide twiddle set. Sub-table of odd factor q built to level T:
// one block of q*2^T doubles; level l (3 <= l <= T) starts at double
// q*2^(l-1) and holds the quarter circle of length q*2^l,
//   w_j = (cos 2*pi*j/(q*2^l), sin 2*pi*j/(q*2^l)),  j < q*2^(l-2),
// grouped [cos j, cos j+1, sin j, sin j+1]. Only the top level is evaluated;
// level l entry j is copied from level l+1 entry 2j, so every level holds the
// same bits (j*step at level l equals 2j*step/2 exactly).
// The header (first 4q doubles) carries the radix-3/5 butterfly constants:
//   radix 3: d[2..3] = sin 30 (1/2), d[4..5] = cos 30 (sqrt3/2)
//   radix 5: d[2..3] = sin 18 (cos 72), d[4..5] = cos 18 (sin 72),
//            d[6..7] = -cos 36 (cos 144), d[8..9] = sin 36 (sin 144)
#include <cmath>
#include <cstring>
#include <mutex>

#include "multiply/fft/fft_internal.h"
#include "platform/platform.h"

FftTwiddleTables* fft_twiddles = nullptr;
static FftTwiddleTables twiddle_record;

// Blocks replaced while other threads may still read them: kept until release.
static std::mutex twiddle_grow_lock;
static void* retired_blocks[64];
static uint32_t retired_count = 0;

static void subtable_reset(FftTwiddleSubtable* s, uint32_t radix) {
    s->heap = nullptr;
    s->block = nullptr;
    for (double*& l : s->level)
        l = nullptr;
    s->radix = radix;
    s->top = 0;
}

static void record_init(FftTwiddleTables* t) {
    t->built_code = 0;
    subtable_reset(&t->radix2, 2);
    subtable_reset(&t->radix3, 3);
    subtable_reset(&t->radix5, 5);
    subtable_reset(&t->radix7, 7);
}

// Entries [j0, j1) of a top level (j0, j1 even): each entry is its own
// cos/sin of j*step, so the pieces are the same bits on any thread.
struct TopLevelPiece {
    double* top;
    double step;
    uint64_t j0, j1;
};

static void top_level_piece(const TopLevelPiece* p) {
    for (uint64_t j = p->j0; j < p->j1; j += 2) {
        double a0 = double(j) * p->step, a1 = double(j + 1) * p->step;
        double* g = p->top + 2 * j;
        g[0] = cos(a0);
        g[1] = cos(a1);
        g[2] = sin(a0);
        g[3] = sin(a1);
    }
}

static uint32_t top_level_thread(void* argument) {
    top_level_piece((const TopLevelPiece*)argument);
    return 0;
}

// The top level holds most of a sub-table's cos/sin evaluations (the levels
// below are copies): large ones are split over the processors.
static void top_level_fill(double* top, double step, uint64_t entries) {
    uint64_t parts = entries / FFT_TWIDDLE_THREAD_ENTRIES;
    uint64_t cpus = sysinfo_logical_processors();
    if (parts > cpus) parts = cpus;
    if (parts > FFT_TWIDDLE_MAX_THREADS) parts = FFT_TWIDDLE_MAX_THREADS;
    if (parts < 2) {
        TopLevelPiece whole{top, step, 0, entries};
        top_level_piece(&whole);
        return;
    }
    TopLevelPiece pieces[FFT_TWIDDLE_MAX_THREADS];
    ThreadSlot slots[FFT_TWIDDLE_MAX_THREADS];
    for (uint64_t i = 0; i < parts; i++)
        pieces[i] = {top, step, entries * i / parts & ~uint64_t(1),
                     i + 1 == parts ? entries : entries * (i + 1) / parts & ~uint64_t(1)};
    for (uint64_t i = 1; i < parts; i++)
        thread_start_plain(&slots[i], top_level_thread, &pieces[i]);
    top_level_piece(&pieces[0]);
    for (uint64_t i = 1; i < parts; i++)
        thread_join(&slots[i]);
}

// keep_old: another thread may be reading the old block; retire it instead
// of freeing, and leave the pointers of the levels it already served alone.
static void subtable_build(FftTwiddleSubtable* s, uint32_t radix, uint32_t q, uint32_t level,
                           bool keep_old) {
    if (s->top >= level) return;
    uint32_t old_top = s->top;
    if (old_top > 0) {
        if (keep_old && retired_count < 64)
            retired_blocks[retired_count++] = s->block;
        else
            heap_free(s->block);
    }
    uint32_t T = level < 3 ? 3 : level;
    HeapBuffer pair = {nullptr, nullptr};
    heap_buffer_reset(&pair, uint64_t(8) * q << T);
    double* d = static_cast<double*>(pair.data);
    platform_advise_huge_pages(d, uint64_t(8) * q << T);
    memset(d, 0, sizeof(double) * 4 * q);

    // 2*pi rounded to double (0x401921FB54442D18).
    const double two_pi = 6.283185307179586;
    const double step = two_pi / double(uint64_t(q) << T);
    double* top = d + (uint64_t(q) << (T - 1));
    const uint64_t entries = uint64_t(q) << (T - 2);
    top_level_fill(top, step, entries);
    double* lv[64] = {};
    lv[T] = top;
    for (uint32_t l = T - 1; l >= 3; l--) {
        double* dst = d + (uint64_t(q) << (l - 1));
        const double* src = lv[l + 1];
        uint64_t groups = (uint64_t(q) << (l - 2)) / 2;
        for (uint64_t g = 0; g < groups; g++) {
            dst[4 * g + 0] = src[8 * g + 0];
            dst[4 * g + 1] = src[8 * g + 4];
            dst[4 * g + 2] = src[8 * g + 2];
            dst[4 * g + 3] = src[8 * g + 6];
        }
        lv[l] = dst;
    }
    const double* l3 = lv[3];
    if (q == 3) { // entry 2 of level 3: 30 degrees
        d[2] = d[3] = l3[6];
        d[4] = d[5] = l3[4];
    } else if (q == 5) { // entry 2: 18 degrees, entry 4: 36 degrees
        d[2] = d[3] = l3[6];
        d[4] = d[5] = l3[4];
        d[6] = d[7] = -l3[8];
        d[8] = d[9] = l3[10];
    }
    s->heap = nullptr;
    s->block = d;
    s->radix = radix;
    for (uint32_t l = 3; l <= T; l++)
        if (!keep_old || l > old_top) s->level[l] = lv[l];
    for (uint32_t l = 0; l < 3; l++)
        s->level[l] = nullptr;
    __atomic_store_n(&s->top, T, __ATOMIC_RELEASE);
}

void fft_twiddles_build_pow2(FftTwiddleTables* tables, uint32_t level) {
    if (level) subtable_build(&tables->radix2, 2, 1, level, false);
}
void fft_twiddles_build_3pow2(FftTwiddleTables* tables, uint32_t level) {
    if (level) subtable_build(&tables->radix3, 3, 3, level, false);
}
void fft_twiddles_build_5pow2(FftTwiddleTables* tables, uint32_t level) {
    if (level) subtable_build(&tables->radix5, 5, 5, level, false);
}

// Levels a set built for row code c holds: radix 2 to c/4 + 1, radix 3 to
// (c+2)/4 - 1, radix 5 to (c+3)/4 - 2; every kind up to twice the longest
// length of that kind whose code is at most c.
struct TwiddleLevels {
    uint32_t l2, l3, l5;
};
static TwiddleLevels levels_for_row(uint32_t c) {
    return {(c + 4) / 4, (c + 2) / 4 - 1, (c + 3) / 4 - 2};
}

void fft_twiddles_ensure(uint64_t words) {
    if (!fft_twiddles) {
        record_init(&twiddle_record);
        fft_twiddles = &twiddle_record;
    }
    if (words > FFT_TWIDDLE_CAP_WORDS) words = FFT_TWIDDLE_CAP_WORDS;
    int32_t row = fft_row_find(64 * words);
    uint32_t c = uint32_t(FFT_SIZE_TABLE[row].code);
    if (fft_twiddles->built_code >= c + 4) return;
    fft_twiddles->built_code = c + 4;
    TwiddleLevels L = levels_for_row(c);
    fft_twiddles_build_pow2(fft_twiddles, L.l2);
    fft_twiddles_build_3pow2(fft_twiddles, L.l3);
    fft_twiddles_build_5pow2(fft_twiddles, L.l5);
}

uint64_t fft_twiddles_bytes(uint64_t words) {
    if (words > FFT_TWIDDLE_CAP_WORDS) words = FFT_TWIDDLE_CAP_WORDS;
    TwiddleLevels L = levels_for_row(uint32_t(FFT_SIZE_TABLE[fft_row_find(64 * words)].code));
    return 8 * ((uint64_t(1) << L.l2) + (uint64_t(3) << L.l3) + (uint64_t(5) << L.l5));
}

void fft_twiddles_release() {
    if (!fft_twiddles) return;
    FftTwiddleTables* t = fft_twiddles;
    t->built_code = 0;
    FftTwiddleSubtable* subs[4] = {&t->radix2, &t->radix3, &t->radix5, &t->radix7};
    for (FftTwiddleSubtable* s : subs) {
        heap_free(s->block);
        subtable_reset(s, s->radix);
    }
    for (uint32_t i = 0; i < retired_count; i++)
        heap_free(retired_blocks[i]);
    retired_count = 0;
    fft_twiddles = nullptr;
}

// Levels a transform of code c reads: its own kind to the level of 2N, the
// radix-2 engine under it to the level of its odd sub-blocks.
static TwiddleLevels levels_for_code(uint32_t c) {
    uint32_t s = c >> 2;
    switch (c & 3) {
    case 0:
        return {s + 1, 0, 0};
    case 2:
        return {s - 2, s, 0};
    default:
        return {s - 3, 0, s - 1};
    }
}

static bool covers(const FftTwiddleTables* t, TwiddleLevels L) {
    return __atomic_load_n(&t->radix2.top, __ATOMIC_ACQUIRE) >= L.l2 &&
           (!L.l3 || __atomic_load_n(&t->radix3.top, __ATOMIC_ACQUIRE) >= L.l3) &&
           (!L.l5 || __atomic_load_n(&t->radix5.top, __ATOMIC_ACQUIRE) >= L.l5);
}

void fft_twiddles_cover(FftTwiddleTables* tables, uint32_t code) {
    TwiddleLevels L = levels_for_code(code);
    if (covers(tables, L)) return;
    // A transform past the last row would need levels no row defines.
    if (code > uint32_t(FFT_SIZE_TABLE[FFT_SIZE_ROWS - 1].code) + 4)
        fatal_error(L"Maximum FFT size Exceeded.");
    std::lock_guard<std::mutex> hold(twiddle_grow_lock);
    subtable_build(&tables->radix2, 2, 1, L.l2, true);
    if (L.l3) subtable_build(&tables->radix3, 3, 3, L.l3, true);
    if (L.l5) subtable_build(&tables->radix5, 5, 5, L.l5, true);
}

FftTwiddleTables* fft_tables_for(FftTwiddleTables* tables, uint32_t code) {
    if (!tables) {
        FftTwiddleTables* g = __atomic_load_n(&fft_twiddles, __ATOMIC_ACQUIRE);
        if (!g) {
            std::lock_guard<std::mutex> hold(twiddle_grow_lock);
            if (!fft_twiddles) {
                record_init(&twiddle_record);
                __atomic_store_n(&fft_twiddles, &twiddle_record, __ATOMIC_RELEASE);
            }
            g = fft_twiddles;
        }
        tables = g;
    }
    fft_twiddles_cover(tables, code);
    return tables;
}

void fft_check_alignment(const void* H, const void* T, const void* A) {
    if (reinterpret_cast<uintptr_t>(H) & 15)
        fatal_assertion(L"Invalid Data Alignment: ", L"H - 16 bytes", L"");
    if (reinterpret_cast<uintptr_t>(T) & 15)
        fatal_assertion(L"Invalid Data Alignment: ", L"T - 16 bytes", L"");
    if (reinterpret_cast<uintptr_t>(A) & 15)
        fatal_assertion(L"Invalid Data Alignment: ", L"A - 16 bytes", L"");
}
