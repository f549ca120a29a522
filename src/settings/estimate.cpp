// The memory plan of a run: working memory, FFT twiddle tables, the fixed
// overhead and, in Advanced Swap, the least memory the out-of-core products
// need (their staging buffer and their Hybrid NTT element buffers).
#include "settings/settings.h"
#include "settings/settings_params.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"
#include "runtime/runtime.h"

uint64_t saturating_add(uint64_t a, uint64_t b) {
    return a + b < a ? ~(uint64_t)0 : a + b;
}

uint64_t saturating_disks_times(uint64_t count, uint64_t per_disk) {
    uint64_t p = count > 0 ? count : 1;
    if (per_disk != 0 && p > ~(uint64_t)0 / per_disk) return ~(uint64_t)0;
    return p * per_disk;
}

// Bytes of the twiddle tables for a run of `precision` words: radix 2, 3 and 5
// sub-tables up to the length code c of the largest FFT the run needs.
static uint64_t twiddle_bytes_of(uint64_t precision) {
    uint64_t u = precision + 100 < TWIDDLE_CAP_WORDS ? precision + 100 : TWIDDLE_CAP_WORDS;
    uint32_t lo = 0, hi = FFT_SIZE_ROWS - 1;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (FFT_SIZE_TABLE[mid].key >= 64 * u)
            hi = mid;
        else
            lo = mid + 1;
    }
    int64_t c = (int64_t)(uint32_t)FFT_SIZE_TABLE[lo].code;
    auto term = [](uint64_t factor, int64_t exponent) -> uint64_t {
        return exponent < 0 ? 0 : factor << exponent;
    };
    return term(8, (c + 4) / 4) + term(3 * 8, (c + 2) / 4 - 1) + term(5 * 8, (c + 3) / 4 - 2);
}

// Hybrid NTT parameters of a product of S words, reshaped to fewer and
// larger elements (at most 16 ways fewer) as the out-of-core passes use them.
static void advswap_params(uint64_t s, uint32_t* kt, uint32_t* m) {
    if (s > PRODUCT_LIMIT_WORDS || hntt_params_multiply(s, kt, m) != 0)
        fatal_error(L"Maximum supported multiplication size has been exceeded.");
    while (*kt > 4 && *m < 64) {
        *kt -= 1;
        *m *= 4;
    }
}

// Element buffers: 4(f+1) 2^r + 4((2f+2) 2^k + 2^(c+2) ((w >> 8) + f + 1)).
static uint64_t advswap_buffer_term(uint32_t kt, uint32_t m, uint32_t k, uint32_t c, uint32_t r) {
    uint64_t w = (uint64_t)m << kt;
    uint64_t f = w >> 7;
    return 4 * (f + 1) * ((uint64_t)1 << r) +
           4 * ((2 * f + 2) * ((uint64_t)1 << k) + ((uint64_t)1 << (c + 2)) * ((w >> 8) + f + 1));
}

static uint64_t advswap_staging(uint64_t p, uint64_t shift) {
    return (uint64_t)(ADV_SWAP_BUFFER_FACTOR * (double)(shift < 64 ? p >> shift : 0));
}

// The larger of the staging buffer and the element buffers of an out-of-core
// product of two (words + 100)-word operands, P = 4S bytes, S = 2 words + 200.
//   5-step: least i >= 1 with D >= P >> (3i + 3); staging 6.375 (P >> 2i);
//           column split c = kt / 3, rows r = (kt - c) / 2.
//   3-step: least q >= 2 with D >= P >> 2q;       staging 6.375 (P >> (q - 1));
//           c = kt / 2, r = kt - c.
// D = disks x Min I/O Size: what one pass reads sequentially across the disks.
static uint64_t advswap_bytes(uint64_t words, uint32_t k, uint64_t disks, uint64_t min_io,
                              bool five_step) {
    uint64_t s = saturating_add(saturating_add(words, words), 200);
    uint32_t kt, m;
    advswap_params(s, &kt, &m);
    uint64_t p = 4 * s;
    uint64_t d = saturating_disks_times(disks, min_io);
    uint64_t staging;
    uint32_t c, r;
    if (five_step) {
        uint64_t i = 1;
        while (3 * i + 3 < 64 && d < (p >> (3 * i + 3)))
            i++;
        staging = advswap_staging(p, 2 * i);
        c = kt / 3;
        r = (kt - c) / 2;
    } else {
        uint64_t q = 2;
        while (2 * q < 64 && d < (p >> (2 * q)))
            q++;
        staging = advswap_staging(p, q - 1);
        c = kt / 2;
        r = kt - c;
    }
    uint64_t buffer = advswap_buffer_term(kt, m, k, c, r);
    return staging > buffer ? staging : buffer;
}

uint64_t advswap_min_buffer_bytes(uint64_t words, uint32_t k, uint64_t disks, uint64_t min_io) {
    return advswap_bytes(words, k, disks, min_io, true);
}

uint64_t advswap_element_bytes(uint64_t words, uint32_t k, uint32_t* kt, uint32_t* m) {
    advswap_params(saturating_add(saturating_add(words, words), 200), kt, m);
    uint32_t c = *kt / 3;
    return advswap_buffer_term(*kt, *m, k, c, (*kt - c) / 2);
}

uint64_t advswap_three_step_bytes(uint64_t words, uint32_t k, uint64_t disks, uint64_t min_io) {
    return advswap_bytes(words, k, disks, min_io, false);
}

uint64_t advswap_minimum_total(const ComputeSettings* s) {
    uint64_t memory = 0, disk = 0;
    memest_by_constant(s->constant_id, s->decimal_digits, (int32_t)s->algorithm, s->thread_exponent,
                       MODE_ADVANCED_SWAP, &memory, &disk);
    uint64_t total =
        saturating_add(memory, saturating_disks_times(s->swap_disk_count, s->io_buffer_per_disk));
    total = saturating_add(total, s->twiddle_bytes);
    total = saturating_add(total, s->overhead_bytes);
    total = saturating_add(total, settings_process_bytes(s->thread_exponent));
    return saturating_add(total,
                          advswap_min_buffer_bytes(s->precision_words, s->thread_exponent,
                                                   s->swap_disk_count > 0 ? s->swap_disk_count : 1,
                                                   s->min_io_size));
}

uint64_t settings_process_bytes(uint32_t k) {
    return PROCESS_IMAGE_BYTES + (PROCESS_THREAD_BYTES << (k < 8 ? k + 2 : 10));
}

uint64_t settings_estimate(ComputeSettings* s) {
    uint64_t w = settings_precision_of(s->decimal_digits);
    uint32_t k = s->thread_exponent;
    uint64_t disks = s->swap_disk_count > 0 ? s->swap_disk_count : 1;
    uint64_t wm = 0, dk = 0;
    memest_by_precision(s->constant_id, w, (int32_t)s->algorithm, k, (int32_t)s->mode, &wm, &dk);
    s->disk_needed = dk;
    s->twiddle_bytes = twiddle_bytes_of(s->precision_words);
    s->overhead_bytes = POOL_OVERHEAD_BYTES;
    uint64_t process = settings_process_bytes(k);
    if (s->mode != MODE_ADVANCED_SWAP) {
        s->working_memory = wm;
        s->memory_needed = saturating_add(
            saturating_add(saturating_add(s->twiddle_bytes, wm), POOL_OVERHEAD_BYTES), process);
        return s->memory_needed;
    }
    uint64_t f =
        saturating_add(advswap_min_buffer_bytes(s->precision_words, k, disks, s->min_io_size), wm);
    uint64_t fixed = saturating_add(
        saturating_add(s->twiddle_bytes, saturating_disks_times(disks, s->io_buffer_per_disk)),
        saturating_add(POOL_OVERHEAD_BYTES, process));
    uint64_t t = saturating_add(fixed, f);
    if (t > s->memory_needed) {
        s->working_memory = f;
        s->memory_needed = t;
    } else {
        // The user's cap (or an earlier minimum) stays.
        s->memory_needed = saturating_add(fixed, s->working_memory);
    }
    return s->memory_needed;
}

const wchar_t* settings_start_refusal(const ComputeSettings* s) {
    if ((int64_t)s->memory_needed < 0 || s->memory_needed > SETTINGS_MEMORY_LIMIT_BYTES)
        return L"Cannot Start: 64-bit is required to use more than 2GB of memory.";
    if (s->mode != MODE_ADVANCED_SWAP) return nullptr;
    uint64_t memory = 0, disk = 0;
    memest_by_constant(s->constant_id, s->decimal_digits, (int32_t)s->algorithm, s->thread_exponent,
                       MODE_BASIC_SWAP, &memory, &disk);
    uint64_t basic = saturating_add(saturating_add(memory, s->twiddle_bytes), s->overhead_bytes);
    basic = saturating_add(basic, settings_process_bytes(s->thread_exponent));
    if (s->memory_needed > basic)
        return L"The current settings will require more memory than Basic Swap mode.";
    if (s->constant_id == CONSTANT_CATALAN && s->algorithm == 1)
        return L"Catalan Ramanujan does not support Advanced Swap Mode yet.";
    if (s->constant_id == CONSTANT_EULER)
        return L"Euler's Constant does not support Advanced Swap Mode yet.";
    return nullptr;
}
