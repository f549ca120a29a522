// Exact merge of two adjacent ranges [a, m) and [m, b) on BigInts:
//
//   P = P_l P_r     Q = Q_l Q_r     T = T_l Q_r +- P_l T_r
//
// Products run in the order P, T_r P_l, Q, T_l Q_r so each input is released
// right after its last use. T_l Q_r is written d words up in its block so
// that P_l T_r can be added or subtracted in place whichever has the lower
// shift; every block keeps two spare words for the carry.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

// out = a b into a new block of la + lb + 2 words placed `low` zero words up.
void series_product_block(Heap* heap, const BigInt* a, const BigInt* b, BigInt* out, uint64_t low,
                          uint32_t threads) {
    uint64_t capacity = a->length + b->length + low + 2;
    uint32_t* block = heap_alloc_words(heap, capacity);
    for (uint64_t i = 0; i < low; i++)
        block[i] = 0;
    uint64_t n = 0;
    if (a->length && b->length)
        n = mul_checked(heap, a->words, a->length, b->words, b->length, block + low,
                        series_product_threads(threads, a->length, b->length));
    out->block = block;
    out->words = block;
    out->capacity = capacity;
    out->length = n ? low + n : 0;
    out->shift = a->shift + b->shift - (int64_t)low;
}

void bigint_release(BigInt* x) {
    heap_free(x->block);
    x->block = nullptr;
    x->words = nullptr;
    x->length = 0;
    x->capacity = 0;
}

// x += y, y's lowest word at x's word y.shift - x.shift, the carry running
// upwards into the spare word above x.
void series_add_in_place(BigInt* x, const BigInt* y) {
    if (y->length == 0) return;
    if (x->length == 0) { // only when a product was zero; not met by the series
        fatal_assertion(L"Critical Algorithmic Failure: ", L"Series Merge", L"Zero term product");
    }
    uint64_t o = (uint64_t)(y->shift - x->shift);
    uint64_t top = x->length;
    x->words[top] = 0;
    uint64_t carry = 0;
    uint64_t i = 0;
    for (; i < y->length; i++) {
        uint64_t t = (uint64_t)x->words[o + i] + y->words[i] + carry;
        x->words[o + i] = (uint32_t)t;
        carry = t >> 32;
    }
    for (i += o; carry; i++) {
        uint64_t t = (uint64_t)x->words[i] + carry;
        x->words[i] = (uint32_t)t;
        carry = t >> 32;
    }
    if (x->words[top] != 0) x->length = top + 1;
}

void bigint_strip_low_zeros(BigInt* x) {
    while (x->length != 0 && x->words[0] == 0) {
        x->words++;
        x->length--;
        x->shift++;
    }
}

uint64_t series_sub_in_place(Heap* heap, BigInt* x, const BigInt* y) {
    (void)heap; // a released block goes back to the pool recorded in it
    uint64_t o = (uint64_t)(y->shift - x->shift);
    uint64_t borrow = 0;
    uint64_t i = 0;
    for (; i < y->length; i++) {
        uint64_t t = (uint64_t)x->words[o + i] - y->words[i] - borrow;
        x->words[o + i] = (uint32_t)t;
        borrow = (t >> 32) & 1;
    }
    for (i += o; borrow && i < x->length; i++) {
        uint64_t t = (uint64_t)x->words[i] - borrow;
        x->words[i] = (uint32_t)t;
        borrow = (t >> 32) & 1;
    }
    while (x->length != 0 && x->words[x->length - 1] == 0)
        x->length--;
    if (x->length == 0) bigint_release(x);
    return x->length;
}

namespace {

// One half's products on the thread that runs them.
struct HalfJob {
    Heap* heap;
    SeriesHalfProducts run;
    void* data;
    int half;
};

uint32_t half_thread(void* arg) {
    HalfJob* j = (HalfJob*)arg;
    j->run(j->heap, j->data, j->half);
    return 0;
}

} // namespace

bool series_products_side_by_side(Heap* heap, uint64_t bytes, SeriesHalfProducts run, void* data) {
    if (heap_free_bytes(heap) / 2 < bytes / 4 * 5 + (uint64_t(1) << 20)) return false;
    heap_fork(heap, 2);
    HalfJob first = {heap_child(heap, 0), run, data, 0};
    ThreadSlot slot;
    thread_start_plain(&slot, half_thread, &first);
    run(heap_child(heap, 1), data, 1);
    thread_join(&slot);
    heap_join(heap);
    return true;
}

uint64_t series_pair_bytes(uint64_t la0, uint64_t lb0, uint64_t la1, uint64_t lb1,
                           uint32_t threads) {
    uint64_t bytes = 0, scratch = 0;
    const uint64_t la[2] = {la0, la1}, lb[2] = {lb0, lb1};
    for (int i = 0; i < 2; i++) {
        bytes += 4 * (la[i] + lb[i] + 2) + heap_block_overhead(8);
        uint32_t t = series_product_threads(threads, la[i], lb[i]);
        uint64_t x = mulsize_multiply_memory(la[i] > lb[i] ? la[i] : lb[i], t);
        if (x > scratch) scratch = x;
    }
    return bytes + scratch;
}

bool series_pairs_pay(uint32_t t, uint64_t la, uint64_t lb) {
    uint64_t shorter = la < lb ? la : lb;
    return t > 0 && shorter >= SERIES_PAIR_PRODUCTS_MIN_WORDS &&
           shorter <= SERIES_PAIR_PRODUCTS_MAX_WORDS;
}

namespace {

// T = T_l Q_r +- T_r P_l (Tr), Tr released, and the low zero words of the
// three results moved into their shifts.
void merge_finish(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* Tr, int32_t subtract) {
    if (subtract)
        series_sub_in_place(heap, T, Tr);
    else
        series_add_in_place(T, Tr);
    bigint_release(Tr);
    bigint_strip_low_zeros(T);
    bigint_strip_low_zeros(Q);
    bigint_strip_low_zeros(P);
}

// The exact merge's four products: P_l P_r and Q_l Q_r in one half, T_r P_l
// and T_l Q_r (d words up) in the other.
struct ExactPairs {
    BigInt *T, *Q, *P, *T_l, *Q_l, *P_l, *T_r, *Q_r, *P_r, *Tr;
    uint64_t d;
    uint32_t threads;
};

void exact_half(Heap* heap, void* data, int half) {
    ExactPairs* m = (ExactPairs*)data;
    if (half == 0) {
        series_product_block(heap, m->P_l, m->P_r, m->P, 0, m->threads);
        series_product_block(heap, m->Q_l, m->Q_r, m->Q, 0, m->threads);
    } else {
        series_product_block(heap, m->T_r, m->P_l, m->Tr, 0, m->threads);
        series_product_block(heap, m->T_l, m->Q_r, m->T, m->d, m->threads);
    }
}

// The four products as two pairs side by side, each pair on half the
// threads: below some millions of words a product gains little from more
// threads, while two products at once keep twice the processors busy. Taken
// only when each half of the free pool holds its pair; the products and the
// sum are those of the serial order, so the results are the same words.
bool merge_exact_pairs(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* T_l, BigInt* Q_l,
                       BigInt* P_l, BigInt* T_r, BigInt* Q_r, BigInt* P_r, int32_t subtract,
                       uint32_t t) {
    if (!series_pairs_pay(t, P_l->length, P_r->length)) return false;
    // T_r P_l's shift is T_r's plus P_l's: the sum lands in place in T_l Q_r's
    // block whichever has the lower shift, as in the serial order.
    int64_t s = T_l->shift + Q_r->shift, tr_shift = T_r->shift + P_l->shift;
    uint64_t d = s > tr_shift ? (uint64_t)(s - tr_shift) : 0;
    uint64_t a = series_pair_bytes(P_l->length, P_r->length, Q_l->length, Q_r->length, t - 1);
    uint64_t b = series_pair_bytes(T_r->length, P_l->length, T_l->length, Q_r->length + d, t - 1);
    BigInt Tr;
    ExactPairs m = {T, Q, P, T_l, Q_l, P_l, T_r, Q_r, P_r, &Tr, d, t - 1};
    if (!series_products_side_by_side(heap, a > b ? a : b, exact_half, &m)) return false;
    for (BigInt* x : {P_r, T_r, P_l, Q_l, T_l, Q_r})
        bigint_release(x);
    merge_finish(heap, T, Q, P, &Tr, subtract);
    // The second half's results lie in the middle of the pool: slide all
    // three down so the free space above them is one piece again.
    bigint_compact3(T, Q, P);
    return true;
}

} // namespace

void series_merge_exact(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* T_l, BigInt* Q_l,
                        BigInt* P_l, BigInt* T_r, BigInt* Q_r, BigInt* P_r, int32_t subtract,
                        uint32_t threads, int32_t compact) {
    uint32_t t = threads < run_thread_exponent ? threads : run_thread_exponent;
    if (merge_exact_pairs(heap, T, Q, P, T_l, Q_l, P_l, T_r, Q_r, P_r, subtract, t)) return;

    series_product_block(heap, P_l, P_r, P, 0, t);
    bigint_release(P_r);

    BigInt Tr;
    series_product_block(heap, T_r, P_l, &Tr, 0, t);
    bigint_release(T_r);
    bigint_release(P_l);
    if (compact) bigint_compact3(Q_r, P, &Tr);

    series_product_block(heap, Q_l, Q_r, Q, 0, t);
    bigint_release(Q_l);

    int64_t s = T_l->shift + Q_r->shift;
    uint64_t d = s > Tr.shift ? (uint64_t)(s - Tr.shift) : 0;
    series_product_block(heap, T_l, Q_r, T, d, t);
    bigint_release(T_l);
    bigint_release(Q_r);

    merge_finish(heap, T, Q, P, &Tr, subtract);
}

void series_merge_ram(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* T_l, BigInt* Q_l,
                      BigInt* P_l, BigInt* T_r, BigInt* Q_r, BigInt* P_r, int32_t subtract,
                      uint32_t cap) {
    series_merge_exact(heap, T, Q, P, T_l, Q_l, P_l, T_r, Q_r, P_r, subtract, cap, 0);
}

void arccoth_merge(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* T_l, BigInt* Q_l,
                   BigInt* P_l, BigInt* T_r, BigInt* Q_r, BigInt* P_r, uint32_t cap) {
    series_merge_exact(heap, T, Q, P, T_l, Q_l, P_l, T_r, Q_r, P_r, 0, cap, 0);
}
