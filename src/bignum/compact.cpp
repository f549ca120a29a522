// Compaction of results: each block slides down into the free gap directly
// below it, lowest block first, so the results end up adjacent and the free
// space above them is one piece for the products that follow.
#include "bignum/bignum.h"

static void bigint_slide(BigInt* x) {
    if (x->words == nullptr) return;
    uintptr_t d = heap_block_slide_down(&x->block);
    x->words = (uint32_t*)((uintptr_t)x->words - d);
}

static void bigfloat_slide(BigFloat* x) { heap_block_slide_down(&x->mantissa.words); }

static uintptr_t bigint_key(const BigInt* x) { return (uintptr_t)x->block; }
static uintptr_t bigfloat_key(const BigFloat* x) { return (uintptr_t)x->mantissa.words; }

template <typename T, uintptr_t (*key)(const T*), void (*slide)(T*)>
static void compact_sorted(T** v, int n) {
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && key(v[j]) < key(v[j - 1]); j--) {
            T* t = v[j];
            v[j] = v[j - 1];
            v[j - 1] = t;
        }
    for (int i = 0; i < n; i++) slide(v[i]);
}

void bigint_compact2(BigInt* a, BigInt* b) {
    BigInt* v[2] = {a, b};
    compact_sorted<BigInt, bigint_key, bigint_slide>(v, 2);
}

void bigint_compact3(BigInt* a, BigInt* b, BigInt* c) {
    BigInt* v[3] = {a, b, c};
    compact_sorted<BigInt, bigint_key, bigint_slide>(v, 3);
}

void bigint_compact4(BigInt* a, BigInt* b, BigInt* c, BigInt* d) {
    BigInt* v[4] = {a, b, c, d};
    compact_sorted<BigInt, bigint_key, bigint_slide>(v, 4);
}

void bigfloat_compact1(BigFloat* a) {
    BigFloat* v[1] = {a};
    compact_sorted<BigFloat, bigfloat_key, bigfloat_slide>(v, 1);
}

void bigfloat_compact2(BigFloat* a, BigFloat* b) {
    BigFloat* v[2] = {a, b};
    compact_sorted<BigFloat, bigfloat_key, bigfloat_slide>(v, 2);
}

void bigfloat_compact3(BigFloat* a, BigFloat* b, BigFloat* c) {
    BigFloat* v[3] = {a, b, c};
    compact_sorted<BigFloat, bigfloat_key, bigfloat_slide>(v, 3);
}

void bigfloat_compact4(BigFloat* a, BigFloat* b, BigFloat* c, BigFloat* d) {
    BigFloat* v[4] = {a, b, c, d};
    compact_sorted<BigFloat, bigfloat_key, bigfloat_slide>(v, 4);
}
