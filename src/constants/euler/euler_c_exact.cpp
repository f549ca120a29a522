// Exact binary splitting of the refinement series C,
//
//   c_k = c_(k-1) p(k) / q(k),  p(k) = (2k - 1)^3,  q(k) = k 2^(2a + 5),
//
// a P/Q/T series merged by the shared exact merge: P = P_L P_R,
// Q = Q_L Q_R, T = T_L Q_R + P_L T_R. The powers of two of q stay in the
// shifts. Also the fold of an exact block into the driver's running pair.
#include "constants/euler/euler_internal.h"

namespace {

// Carries one euler_bsr_parallel call, the left half of a range, to another thread. T, Q and P
// point at locals of the frame that starts the thread, so that frame must join it before it reads
// them or returns.
struct BsrThreadArgs {
    Heap* heap;
    uint32_t a;
    uint64_t f;
    uint64_t l;
    BigInt* T;
    BigInt* Q;
    BigInt* P;
    int32_t L;
};

uint32_t bsr_thread(void* argument) {
    BsrThreadArgs* x = (BsrThreadArgs*)argument;
    euler_bsr_parallel(x->heap, x->a, x->f, x->l, x->T, x->Q, x->P, x->L);
    return 0;
}

} // namespace

// (2k - 1)^3 < 2^96 while k < 2^31, else < 2^192; the WordArray keeps room.
void euler_bsr_terms(Heap* heap, uint32_t a, uint64_t k, BigInt* T, BigInt* Q, BigInt* P) {
    // k must be at least 1, as k = 0 would wrap here. For k = 2, odd is 3 and T = P = 27, because
    // a single term's sum numerator equals its ratio's numerator.
    uint64_t odd = 2 * k - 1;
    WordArray t, q, pw;
    wordarray_alloc(heap, &t, 8, odd);
    wordarray_mul(&t, odd);
    wordarray_mul(&t, odd);
    wordarray_copy(heap, &pw, &t, t.length + 2);
    // 2a + 5 is odd, so the bit shift below is never 0.
    uint32_t e = 2 * a + 5;
    wordarray_alloc(heap, &q, 5, k);
    // The exponent is split into bits multiplied in here and whole 32-bit words added to the shift
    // below. With a = 20, e = 45: k is multiplied by 2^13 and the shift grows by one word.
    wordarray_mul(&q, (uint64_t)1 << (e & 31));
    wordarray_to_bigint(&t, T);
    wordarray_to_bigint(&pw, P);
    wordarray_to_bigint(&q, Q);
    Q->shift += e >> 5;
}

void euler_bsr_seq(Heap* heap, uint32_t a, uint64_t f, uint64_t l, BigInt* T, BigInt* Q,
                   BigInt* P) {
    // Ranges are half open, (f, l], so the single term left is number l. An empty range would miss
    // this test, so callers must pass l > f.
    if (l - f == 1) {
        euler_bsr_terms(heap, a, l, T, Q, P);
        return;
    }
    uint64_t s = euler_bsr_split_point_small(a, f, l);
    BigInt TL, QL, PL, TR, QR, PR;
    euler_bsr_seq(heap, a, f, s, &TL, &QL, &PL);
    euler_bsr_seq(heap, a, s, l, &TR, &QR, &PR);
    series_merge_exact(heap, T, Q, P, &TL, &QL, &PL, &TR, &QR, &PR, 0, 0, 0);
}

// Each level gives the left half to a new thread and keeps the right half on this one, so L = 3
// allows up to eight ranges at once. The merge is exact, so T, Q and P have the same values
// however the range is cut.
void euler_bsr_parallel(Heap* heap, uint32_t a, uint64_t f, uint64_t l, BigInt* T, BigInt* Q,
                        BigInt* P, int32_t L) {
    if (L <= 0 || l - f < EULER_SPLIT_MT_TERMS) {
        euler_bsr_seq(heap, a, f, l, T, Q, P);
        return;
    }
    uint64_t s = euler_bsr_split_point(a, f, l);
    BigInt TL, QL, PL, TR, QR, PR;
    // Both halves allocate at the same time, so each works in its own child heap. The thread must
    // be joined before the heaps are, and both before the merge reads the left half's results.
    heap_fork(heap, 3);
    BsrThreadArgs args = {heap_child(heap, 0), a, f, s, &TL, &QL, &PL, L - 1};
    ThreadSlot slot;
    thread_start_plain(&slot, bsr_thread, &args);
    euler_bsr_parallel(heap_child(heap, 1), a, s, l, &TR, &QR, &PR, L - 1);
    thread_join(&slot);
    heap_join(heap);
    series_merge_exact(heap, T, Q, P, &TL, &QL, &PL, &TR, &QR, &PR, 0, (uint32_t)L, 0);
}

// Halves one after the other, passing L on undivided, so each piece in turn gets all the thread
// levels. A split_depth of 2 gives at most four pieces.
void euler_bsr_rec(Heap* heap, uint32_t a, uint64_t f, uint64_t l, BigInt* T, BigInt* Q, BigInt* P,
                   const SeriesPlanStep* step, int32_t depth, int32_t L, int32_t w) {
    if ((uint32_t)depth == step->split_depth || l - f < EULER_SPLIT_MT_TERMS) {
        if (w > 0) status_redraw();
        euler_bsr_parallel(heap, a, f, l, T, Q, P, L);
        return;
    }
    uint64_t s = euler_bsr_split_point(a, f, l);
    BigInt TL, QL, PL, TR, QR, PR;
    if (w > 0) status_push_text(L"0", 'G', 0);
    euler_bsr_rec(heap, a, f, s, &TL, &QL, &PL, step, depth + 1, L, w);
    bigint_compact3(&TL, &QL, &PL);
    // One status mark is swapped for the next at each stage; the two pops after the merge remove
    // the "-  " and its number.
    if (w > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    euler_bsr_rec(heap, a, s, l, &TR, &QR, &PR, step, depth + 1, L, w);
    bigint_compact3(&TR, &QR, &PR);
    if (w > 0) {
        status_pop();
        status_push_text(L"-  ", 'Y', 0);
        status_push_number(series_status_digits(TL.length > TR.length ? TL.length : TR.length), 'Y',
                           1);
    }
    // Halves up to twice the Hybrid NTT switch point compact in between.
    uint64_t shorter = PL.length < PR.length ? PL.length : PR.length;
    series_merge_exact(heap, T, Q, P, &TL, &QL, &PL, &TR, &QR, &PR, 0, (uint32_t)L,
                       shorter <= SERIES_MERGE_LARGE_WORDS ? 1 : 0);
    if (w > 0) {
        status_pop();
        status_pop();
    }
}

// The block goes in as the left operand and the running pair, which covers the terms after
// step->last, as the right: T = Tb Q + Pb T, Q = Qb Q. Blocks must therefore arrive from last to
// first.
void euler_series_c_fold(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* Tb, BigFloat* Qb,
                         BigFloat* Pb, const SeriesPlanStep* step, uint64_t p, uint32_t a,
                         int32_t L, int32_t w) {
    bigfloat_compact3(Tb, Qb, Pb);
    if (w > 0) {
        status_push_text(L"  ", 'Y', 0);
        status_push_number(series_status_digits(Tb->mantissa.length), 'Y', 1);
    }
    // h is the precision at the block's first term and serves the merged result; g, at the
    // boundary with the running pair, serves the product Pb T.
    uint64_t h = euler_series_c_precision_at(p, a, step->first);
    uint64_t g = euler_series_c_precision_at(p, a, step->last);
    // The merge reads T and Q, so its results go to separate locals first. The empty number stands
    // in for the running P.
    BigFloat Tn, Qn, none = bigfloat_empty();
    series_merge_float_ram(heap, &Tn, &Qn, nullptr, Tb, Qb, Pb, T, Q, &none, h, g, L);
    bigfloat_strip_low_zeros(heap, &Qn);
    *T = Tn;
    *Q = Qn;
    bigfloat_compact2(T, Q);
    if (w > 0) euler_status_pop(2);
}

void euler_series_c_sum_a(Heap* heap, BigFloat* T, BigFloat* Q, const SeriesPlanStep* step,
                          uint64_t p, uint32_t a, int32_t L, int32_t w) {
    BigInt Ti, Qi, Pi;
    // The block is summed without any cut; precision p first matters in the fold.
    euler_bsr_rec(heap, a, step->first, step->last, &Ti, &Qi, &Pi, step, 0, L, w);
    BigFloat Tb, Qb, Pb;
    bigint_to_bigfloat(&Ti, &Tb);
    bigint_to_bigfloat(&Qi, &Qb);
    bigint_to_bigfloat(&Pi, &Pb);
    euler_series_c_fold(heap, T, Q, &Tb, &Qb, &Pb, step, p, a, L, w);
}
