// Compute and Verify for Log(2) and Log(10) in each memory mode: two formulas
// from five shared ArcCoth values, each value evaluated once:
//
//   n      Log(2) A  Log(2) B   Log(10) A  Log(10) B
//   99       +72                  +239
//   251                +144                  +478
//   449      -18       +54        -59        +180
//   4801     +34       -38        +113       -126
//   8749     -10       +62        -33        +206
//
// A ("Computation") and B ("Verification") are written in turn with one base
// conversion table, and the last 16 decimal digits of the two are compared.
// C(99) and C(251) feed one formula each and are scaled in place; the shared
// values are scaled twice into new numbers (cut to p + 3 words in RAM, whole
// word products in Advanced Swap).
//
// Between their changes the sums wait as the mode has them wait: Ram Only
// compacts them, Basic Swap moves each to swap right after it changes (and
// after its hexadecimal digits, and the table between the two decimal
// conversions), Advanced Swap deletes every temporary's files once it has
// been added.
#include "constants/log/log_modes.h"

const VerifyCoefficients LOG2_VERIFY = {72, 144, 18, 54, 34, 38, 10, 62, 0};
const VerifyCoefficients LOG10_VERIFY = {239, 478, 59, 180, 113, 126, 33, 206, 1};

namespace {

// The test hook's fault in the verification result: bits of its middle word.
constexpr uint32_t LOG_VERIFY_FAULT = 0x5A5A5A5Au;

template <class M>
void scaled_value(Heap* heap, uint32_t n, uint32_t c, typename M::Number* x, uint64_t p, uint32_t k,
                  int32_t status) {
    M::arccoth(heap, n, x, p, k, status);
    log_scale(heap, x, c, p);
    M::compact(x);
    M::to_swap(x);
}

// V = ArcCoth(n); A -+ a V; B +- b V, V released before its second multiple
// is added. The sign pattern of both constants: A gets -, +, - and B +, -, +
// for n = 449, 4801, 8749.
template <class M>
void shared_value(Heap* heap, uint32_t n, typename M::Number* A, typename M::Number* B, uint32_t a,
                  uint32_t b, bool a_subtracts, uint64_t p, uint32_t k, int32_t status) {
    typename M::Number V, X;
    M::arccoth(heap, n, &V, p, k, status);
    log_multiple(heap, &V, a, &X, p);
    log_combine(heap, A, &X, a_subtracts, p);
    M::release(&X);
    M::to_swap(A);
    log_multiple(heap, &V, b, &X, p);
    M::release(&V);
    log_combine(heap, B, &X, !a_subtracts, p);
    M::release(&X);
    M::to_swap(B);
    M::compact(A, B);
}

template <class M>
void log_verify(ComputeSettings* settings, const VerifyCoefficients* c) {
    int64_t start = timer_now();
    Heap* heap = settings->heap;
    uint64_t p = settings->precision_words + 2;
    uint32_t k = settings->thread_exponent;
    int32_t status = (int32_t)settings->status_level;

    typename M::Number A, B;
    scaled_value<M>(heap, 99, c->c99, &A, p, k, status);
    scaled_value<M>(heap, 251, c->c251, &B, p, k, status);
    shared_value<M>(heap, 449, &A, &B, c->a449, c->b449, true, p, k, status);
    shared_value<M>(heap, 4801, &A, &B, c->a4801, c->b4801, false, p, k, status);
    shared_value<M>(heap, 8749, &A, &B, c->a8749, c->b8749, true, p, k, status);
    timer_print_labeled(L"Compute + Verify", start);
    if (run_test_hooks.verify_fault) {
        M::corrupt(heap, &B, LOG_VERIFY_FAULT);
        M::to_swap(&B);
    }
    console_print(L"\n");
    mode_write_verified<M>(settings, &A, &B, c->integer_digits);
}

} // namespace

void log_mul_u32_trunc_ram(Heap* heap, const BigFloat* x, uint32_t m, BigFloat* out, uint64_t p) {
    *out = bigfloat_empty();
    uint64_t L = x->mantissa.length;
    if (L == 0 || m == 0) return;
    // Words held only in swap are read back; the swap copy stays.
    mantissa_make_resident(heap, (Mantissa*)&x->mantissa, 1);
    uint64_t cut = L > p + 3 ? L - (p + 3) : 0;
    out->exponent = x->exponent + (int64_t)cut;
    out->sign = x->sign;
    uint64_t W = L - cut;
    uint32_t* w = heap_alloc_words(heap, W + 3);
    const uint32_t* src = x->mantissa.words + cut;
    uint64_t carry = 0;
    for (uint64_t i = 0; i < W; i++) {
        uint64_t t = (uint64_t)m * src[i] + carry;
        w[i] = (uint32_t)t;
        carry = t >> 32;
    }
    if (carry) w[W++] = (uint32_t)carry;
    out->mantissa.words = w;
    out->mantissa.length = W;
    out->mantissa.capacity = L - cut + 3;
}

void log_log2_verify_ram(ComputeSettings* settings) {
    log_verify<LogRam>(settings, &LOG2_VERIFY);
}

void log_log10_verify_ram(ComputeSettings* settings) {
    log_verify<LogRam>(settings, &LOG10_VERIFY);
}

void log_log2_verify_swap(ComputeSettings* settings) {
    log_verify<LogSwap>(settings, &LOG2_VERIFY);
}

void log_log10_verify_swap(ComputeSettings* settings) {
    log_verify<LogSwap>(settings, &LOG10_VERIFY);
}

void log_log2_verify_advswap(ComputeSettings* settings) {
    log_verify<LogAdvswap>(settings, &LOG2_VERIFY);
}

void log_log10_verify_advswap(ComputeSettings* settings) {
    log_verify<LogAdvswap>(settings, &LOG10_VERIFY);
}
