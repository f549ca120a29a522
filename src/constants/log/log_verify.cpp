// Compute and Verify for Log(2) and Log(10) in Ram Only mode: two formulas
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
// values are scaled twice into new numbers.
#include "constants/log/log_internal.h"
#include "output/output.h"
#include "settings/settings.h"

const VerifyCoefficients LOG2_VERIFY = {72, 144, 18, 54, 34, 38, 10, 62, 0};
const VerifyCoefficients LOG10_VERIFY = {239, 478, 59, 180, 113, 126, 33, 206, 1};

namespace {

// x = x +- c V at p words, through a new multiple M released at once.
void add_multiple(Heap* heap, BigFloat* x, const BigFloat* V, uint32_t c, bool subtract,
                  uint64_t p) {
    BigFloat M;
    log_mul_u32_trunc_ram(heap, V, c, &M, p);
    if (subtract)
        bigfloat_sub_in_place(heap, x, &M, p);
    else
        bigfloat_add_in_place(heap, x, &M, p);
    bigfloat_release(&M);
}

// V = ArcCoth(n); A -+ a V; B +- b V. The sign pattern of both constants:
// A gets -, +, - and B +, -, + for n = 449, 4801, 8749.
void shared_value(Heap* heap, uint32_t n, BigFloat* A, BigFloat* B, uint32_t a, uint32_t b,
                  bool a_subtracts, uint64_t p, uint32_t k, int32_t status) {
    BigFloat V;
    arccoth_ram(heap, n, &V, p, k, status);
    add_multiple(heap, A, &V, a, a_subtracts, p);
    BigFloat M;
    log_mul_u32_trunc_ram(heap, &V, b, &M, p);
    bigfloat_release(&V);
    if (a_subtracts)
        bigfloat_add_in_place(heap, B, &M, p);
    else
        bigfloat_sub_in_place(heap, B, &M, p);
    bigfloat_release(&M);
    bigfloat_compact2(A, B);
}

// The test hook's fault: bits of a word in the middle of the mantissa flip,
// so every digit from there on differs.
void corrupt_middle_word(BigFloat* x) {
    if (x->mantissa.length < 3) return;
    x->mantissa.words[x->mantissa.length / 2] ^= 0x5A5A5A5Au;
}

void log_verify_ram(ComputeSettings* settings, const VerifyCoefficients* c) {
    int64_t start = timer_now();
    Heap* heap = settings->heap;
    uint64_t p = settings->precision_words + 2;
    uint32_t k = settings->thread_exponent;
    int32_t status = (int32_t)settings->status_level;

    BigFloat A, B;
    arccoth_ram(heap, 99, &A, p, k, status);
    bigfloat_mul_u32_in_place(heap, &A, c->c99, p);
    bigfloat_compact1(&A);
    arccoth_ram(heap, 251, &B, p, k, status);
    bigfloat_mul_u32_in_place(heap, &B, c->c251, p);
    bigfloat_compact1(&B);
    shared_value(heap, 449, &A, &B, c->a449, c->b449, true, p, k, status);
    shared_value(heap, 4801, &A, &B, c->a4801, c->b4801, false, p, k, status);
    shared_value(heap, 8749, &A, &B, c->a8749, c->b8749, true, p, k, status);
    timer_print_labeled(L"Compute + Verify", start);
    if (run_test_verify_fault()) corrupt_middle_word(&B);

    console_print(L"\n");
    digits_write_hex(settings, &A, c->integer_digits, 0, status);
    digits_write_hex(settings, &B, c->integer_digits, 1, status);
    console_print(L"\n");
    BaseConversionTable table;
    basetable_build_ram(heap, &A, &table, k, status);
    digits_write_dec(settings, &A, c->integer_digits, &table, 0, status);
    uint64_t key1 = run_last_digits_key(settings);
    console_print(L"\n");
    digits_write_dec(settings, &B, c->integer_digits, &table, 1, status);
    uint64_t key2 = run_last_digits_key(settings);
    console_print(L"\n");
    run_verify_verdict(settings, key1, key2);
    basetable_release_ram(&table);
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
    log_verify_ram(settings, &LOG2_VERIFY);
}

void log_log10_verify_ram(ComputeSettings* settings) {
    log_verify_ram(settings, &LOG10_VERIFY);
}
