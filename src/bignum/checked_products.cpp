// Checked squares and products of BigFloats and mantissas with the retry
// protocol, and mul_checked for plain word arrays.
//
// Attempt 0 runs the product; a failed check (MUL_FAULT) is counted and the
// product redone as attempt 1 with the same operands, then as attempt 2 on
// doubled operands ((2a)(2b) = 4ab, so the transforms see other data); a
// third failure ends the program. The doubled operands are copies: the
// originals may be read by another thread meanwhile and are never changed.
#include <cstring>

#include "bignum/bignum.h"
#include "bignum/internal.h"
#include "multiply/fft/fft.h"

// Runs big-number products through the dispatch kernels and turns their result codes into a retry,
// a finished result or the end of the program. The BigFloat calls pick how many low words to cut
// and set sign and exponent, then loop over single attempts on the mantissas; an attempt allocates
// its own block and hands it to the result only on code 0. The plain-array product writes to the
// caller's buffer and retries once, outside the failure count. Both kinds pass kernel codes
// through the hooks, which can replace a code when set.
MulFaultHook mul_fault_hook = nullptr;

MulFaultHook mul_counted_fault_hook = nullptr;

int64_t mul_hook(uint32_t attempt, int64_t code) {
    return mul_fault_hook ? mul_fault_hook(attempt, code) : code;
}

// The general hook runs first, so the counted hook sees the code it left, not the kernel's own.
int64_t mul_counted_hook(uint32_t attempt, int64_t code) {
    code = mul_hook(attempt, code);
    return mul_counted_fault_hook ? mul_counted_fault_hook(attempt, code) : code;
}

void mul_count_failure(uint32_t attempt) {
    uint64_t seen = mul_error_count.load();
    do {
        // Tested on each pass, because a failed exchange reloads seen; the value that means
        // counting is off is thus never incremented.
        if (seen == MUL_ERROR_COUNT_OFF) fatal_hardware_error();
    } while (!mul_error_count.compare_exchange_weak(seen, seen + 1));
    // Attempts count from 0 but reports from 1; the report for attempt 2 does not return, which is
    // what bounds the retry loops.
    fatal_report_attempt((int32_t)attempt + 1);
}

static void print_red(const wchar_t* text) {
    console_color_red(1);
    console_print(text);
    console_color_normal();
}

// Attempt 0 prints nothing, so callers can report every success without testing for a retry.
void mul_report_retry_success(uint32_t attempt) {
    if (attempt == 1)
        print_red(L"\nSecond Attempt Succeeded with same parameters.\n"
                  L"Most likely a hardware error... Please check your hardware.\n"
                  L"Continuing...\n\n");
    else if (attempt == 2)
        print_red(L"\nThird Attempt Succeeded with different parameters.\n"
                  L"Most likely a software error... Please report this bug.\n"
                  L"Continuing...\n\n");
}

void mul_single_retry_begin() {
    print_red(L"\n\nMultiplication Failure:\nRe-attempting with same parameters...\n");
}

void mul_single_retry_end(int64_t code) {
    if (code == MUL_FAULT) {
        print_red(L"Second Attempt Failed: Possible Software Bug.\nTerminating Program...\n");
        fatal_pause_exit(1);
    }
    if (code != 0) fatal_allocation_failure();
    mul_report_retry_success(1);
}

FftTwiddleTables* bignum_twiddles() { return fft_twiddles; }

static void mantissa_clear(Mantissa* m) {
    m->length = 0;
    m->words = nullptr;
    m->capacity = 0;
    m->swap_store = nullptr;
    m->swap_offset = 0;
}

// A new block holding 2x: one word longer when the top bit of x is set.
static void doubled_copy(Heap* heap, const Mantissa* src, Mantissa* dst) {
    // The word at n is always written but counted only when a bit was carried out: the single word
    // 0x80000001 becomes {2, 1} with length 2, while {1} becomes {2, 0} with length 1.
    const uint64_t n = src->length;
    uint32_t* w = heap_alloc_words(heap, n + 3);
    uint32_t below = 0;
    for (uint64_t i = 0; i < n; i++) {
        w[i] = (src->words[i] << 1) | below;
        below = src->words[i] >> 31;
    }
    w[n] = below;
    dst->words = w;
    dst->length = n + below;
    dst->capacity = n + 3;
    dst->swap_store = nullptr;
}

// Takes a product block of len words (room len + 2) as dst, dropping zero top
// words; divides by 4 first when the operands were doubled.
static void adopt_product(Mantissa* dst, uint32_t* block, uint64_t len, bool quarter) {
    if (quarter) {
        // Each word takes its two new top bits from the word above, which is still unshifted
        // because the loop goes upward: {0, 1} becomes {0x40000000, 0}, and the zero top word is
        // dropped below.
        for (uint64_t i = 0; i + 1 < len; i++) block[i] = (block[i] >> 2) | (block[i + 1] << 30);
        if (len) block[len - 1] >>= 2;
    }
    uint64_t n = words_normalized_length(block, len);
    if (n == 0) {
        // A zero result owns no block, so the block is freed here and dst left empty.
        heap_free(block);
        mantissa_clear(dst);
        return;
    }
    dst->words = block;
    dst->length = n;
    dst->capacity = len + 2;
    dst->swap_store = nullptr;
}

// dst must not be src, since it is cleared before src is read. On any nonzero code dst stays empty
// and the block is freed, so the next attempt starts afresh.
int64_t mantissa_square_attempt(Heap* heap, const Mantissa* src, Mantissa* dst, uint64_t cut,
                                uint32_t attempt, uint32_t threads) {
    mantissa_clear(dst);
    // An empty operand, or a cut that removes the whole product, is a success with an empty
    // result.
    if (src->length == 0 || cut >= 2 * src->length) return 0;
    if (mul_square_takes_swap_route(src))
        return mantissa_square_attempt_swap(heap, src, dst, cut, attempt, threads);
    // The kernel and the doubling read the words directly, so they must be in RAM first.
    mantissa_make_resident(heap, (Mantissa*)src, 1);
    Mantissa twice{};
    const Mantissa* x = src;
    if (attempt == 2) {
        doubled_copy(heap, src, &twice);
        x = &twice;
    }
    // Taken from x, not src, as doubling may add a word: 4 words with the top bit set and cut 3
    // give e = 5 normally but 7 on attempt 2. The cut itself stays the same, because dividing by 4
    // moves bits, not word positions.
    const uint64_t e = 2 * x->length - cut;
    uint32_t* block = heap_alloc_words(heap, e + 2);
    int64_t code = sqr_dispatch(heap, x->words, x->length, block, cut, bignum_twiddles(), threads);
    code = mul_counted_hook(attempt, code);
    if (code == 0)
        adopt_product(dst, block, e, attempt == 2);
    else
        heap_free(block);
    if (attempt == 2) heap_free(twice.words);
    return code;
}

int64_t mantissa_multiply_attempt(Heap* heap, const Mantissa* a, const Mantissa* b, Mantissa* out,
                                  uint64_t cut, uint32_t attempt, uint32_t threads) {
    // Done before the route test, which expects the longer operand as a.
    mul_longer_first(&a, &b);
    mantissa_clear(out);
    const uint64_t d = a->length, e = b->length;
    if (d == 0 || e == 0 || cut >= d + e) return 0;
    if (mul_multiply_takes_swap_route(heap, a, b, cut, threads))
        return mantissa_multiply_attempt_swap(heap, a, b, out, cut, attempt, threads);
    mantissa_make_resident(heap, (Mantissa*)a, 1);
    mantissa_make_resident(heap, (Mantissa*)b, 1);
    Mantissa a2{}, b2{};
    if (attempt == 2) {
        doubled_copy(heap, a, &a2);
        doubled_copy(heap, b, &b2);
        a = &a2;
        b = &b2;
        // Doubling can lengthen just one operand: with equal lengths and only b's top bit set, the
        // copy of b is now the longer.
        mul_longer_first(&a, &b);
    }
    const uint64_t f = a->length + b->length - cut;
    uint32_t* block = heap_alloc_words(heap, f + 2);
    int64_t code = mul_dispatch(heap, a->words, a->length, b->words, b->length, block, cut,
                                bignum_twiddles(), threads);
    code = mul_counted_hook(attempt, code);
    if (code == 0)
        adopt_product(out, block, f, attempt == 2);
    else
        heap_free(block);
    if (attempt == 2) {
        // Freed through the copies' own names, since a and b may have been exchanged.
        heap_free(b2.words);
        heap_free(a2.words);
    }
    return code;
}

static void square_checked(Heap* heap, const Mantissa* src, Mantissa* dst, uint64_t cut,
                           uint32_t threads) {
    for (uint32_t attempt = 0;; attempt++) {
        int64_t code = mantissa_square_attempt(heap, src, dst, cut, attempt, threads);
        if (code == 0) {
            mul_report_retry_success(attempt);
            return;
        }
        // Only a failed check is worth repeating; any other nonzero code is handled as a failed
        // allocation.
        if (code != MUL_FAULT) fatal_allocation_failure();
        mul_count_failure(attempt);
    }
}

void mantissa_multiply(Heap* heap, const Mantissa* a, const Mantissa* b, Mantissa* out,
                       uint64_t cut, uint32_t threads) {
    for (uint32_t attempt = 0;; attempt++) {
        int64_t code = mantissa_multiply_attempt(heap, a, b, out, cut, attempt, threads);
        if (code == 0) {
            mul_report_retry_success(attempt);
            return;
        }
        if (code != MUL_FAULT) fatal_allocation_failure();
        mul_count_failure(attempt);
    }
}

void mantissa_square_in_place(Heap* heap, Mantissa* m, uint64_t cut, uint32_t threads) {
    Mantissa r{};
    square_checked(heap, m, &r, cut, threads);
    // The old words are the operand of every attempt, so they are released only once the product
    // is complete; m then takes over the block of r.
    mantissa_release(m);
    *m = r;
}

static void set_zero_float(BigFloat* out) {
    out->sign = 1;
    out->exponent = 0;
    mantissa_clear(&out->mantissa);
}

void bigfloat_square(Heap* heap, const BigFloat* x, BigFloat* out, uint64_t p, uint32_t threads) {
    const uint64_t L = x->mantissa.length;
    if (L == 0) {
        set_zero_float(out);
        return;
    }
    // Keeps at most p + 3 words of the product. With L = 10 and p = 12, 20 words exceed 15, so cut
    // = 5, and the exponent, counted in words, rises by 5 to make up for them.
    const uint64_t cut = 2 * L > p + 3 ? 2 * L - (p + 3) : 0;
    out->sign = 1;
    out->exponent = 2 * x->exponent + (int64_t)cut;
    square_checked(heap, &x->mantissa, &out->mantissa, cut, threads);
}

// out must be distinct from a and b, because its exponent and mantissa are overwritten before the
// operands are multiplied. Equal signs give 1, the sign also used for zero.
void bigfloat_multiply(Heap* heap, const BigFloat* a, const BigFloat* b, BigFloat* out, uint64_t p,
                       uint32_t threads) {
    const uint64_t la = a->mantissa.length, lb = b->mantissa.length;
    if (la == 0 || lb == 0) {
        set_zero_float(out);
        return;
    }
    const uint64_t cut = la + lb > p + 3 ? la + lb - (p + 3) : 0;
    out->sign = a->sign == b->sign ? 1 : 0;
    out->exponent = a->exponent + b->exponent + (int64_t)cut;
    mantissa_multiply(heap, &a->mantissa, &b->mantissa, &out->mantissa, cut, threads);
}

// Ownership of the block passes from r to x by the plain copy, so r must not be released
// afterwards.
static void replace_number(BigFloat* x, const BigFloat* r) {
    mantissa_release(&x->mantissa);
    *x = *r;
}

void bigfloat_multiply_in_place(Heap* heap, BigFloat* x, const BigFloat* y, uint64_t p,
                                uint32_t threads) {
    // A zero x is left as it is; a zero y goes through the product and makes x zero.
    if (x->mantissa.length == 0) return;
    BigFloat r{};
    bigfloat_multiply(heap, x, y, &r, p, threads);
    replace_number(x, &r);
}

void bigfloat_square_in_place(Heap* heap, BigFloat* x, uint64_t p, uint32_t threads) {
    if (x->mantissa.length == 0) return;
    BigFloat r{};
    bigfloat_square(heap, x, &r, p, threads);
    replace_number(x, &r);
}

// out needs room for la + lb words and holds the full product; the return value is its length
// without zero top words. With an empty operand out is not written.
uint64_t mul_checked(Heap* heap, const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                     uint32_t* out, uint32_t threads) {
    if (la == 0 || lb == 0) return 0;
    FftTwiddleTables* tw = bignum_twiddles();
    int64_t code = mul_hook(0, mul_dispatch(heap, a, la, b, lb, out, 0, tw, threads));
    if (code == MUL_FAULT) {
        mul_single_retry_begin();
        // The same operands go over the same buffer, overwriting the failed result; there is no
        // doubled third try here.
        code = mul_hook(1, mul_dispatch(heap, a, la, b, lb, out, 0, tw, threads));
        mul_single_retry_end(code);
    } else if (code != 0) {
        fatal_allocation_failure();
    }
    return words_normalized_length(out, la + lb);
}
