// The product of two operands of at most H words inside one buffer of 5T/4
// words (T = s 2^k, s = n + 1, H = R 2^(k-1)), from three convolutions of
// R-word pieces joined by the Chinese remainder theorem (B = 2^32):
//
//   C1 = A B mod (B^(H/2) - 1)   cyclic,      2^(k-2) elements of the folds
//   C2 = A B mod (B^(H/2) + 1)   negacyclic,  2^(k-2) elements of the folds
//   C3 = A B mod (B^H + 1)       negacyclic,  2^(k-1) elements of A and B
//   C12 = halve(C1, C2) = A B mod (B^H - 1),  P = halve(C12, C3)
//
// P = A B < B^(2H) - 1 = (B^(H/2) - 1)(B^(H/2) + 1)(B^H + 1), so P is its own
// residue. The folds: A = SA mod (B^(H/2) - 1) and DA mod (B^(H/2) + 1), with
// SA = lo + hi and DA = lo - hi of A's halves.
//
// Buffer areas (word offsets):
//   [0, H)                A; later the 2^(k-1) weighted elements of A ([0, T/2))
//   [T/4, T/4 + H)        B
//   [7T/8 - H, 7T/8)      SA | DA          [5T/4 - H, 5T/4)   SB | DB
//   [T/2, 3T/4)           elements of SA, then C1 at [T/2, T/2 + H/2)
//   [7T/8, 9T/8)          elements of SB
//   [T/2 + H/2, ...)      weighted elements of DA, then C2 (top word at T/2 + H)
//   [T, 5T/4)             weighted elements of DB
//   [T/2 + H, T + H)      weighted elements of B, then C3 (top word at T/2 + 2H)
//   [T/2, T/2 + 2H)       the product on return
//
// T/4 = H + 3 2^(k-2): each operand area has 3 2^(k-2) words to spare, and
// every area is dead before a later step writes over it (the spreads obey
// the order rules of hntt_in_place_passes.cpp).
#include <cstring>

#include "multiply/hntt/fnt_internal.h"

namespace {

// x[0, w) += c (|c| <= 2) at word j modulo B^w - 1: a carry out of the top
// re-enters at word 0 (B^w = 1), a borrow out of the top takes one there.
void add_wrapped(uint32_t* x, uint64_t w, uint64_t j, int64_t c) {
    while (c != 0) {
        for (uint64_t i = j; i < w && c != 0; i++) {
            int64_t v = (int64_t)x[i] + c;
            x[i] = (uint32_t)v;
            c = v >> 32;
        }
        j = 0;
    }
}

// The residue -v modulo B^w + 1 of w words (no top word) into w words and a
// top word: B^w + 1 - v, or 0 for v = 0.
void negate_residue(const uint32_t* v, uint64_t w, uint32_t* out) {
    int64_t acc = 0;
    for (uint64_t i = 0; i < w; i++) {
        acc -= (int64_t)v[i];
        out[i] = (uint32_t)acc;
        acc >>= 32;
    }
    out[w] = 0;
    if (acc == 0) return;
    for (uint64_t i = 0; i <= w; i++)
        if (++out[i] != 0) break;
}

struct InPlaceProduct {
    uint32_t* buffer;
    uint64_t n, s, R, T, H;
    uint32_t k, Q;
    uint32_t* scratch; // transform scratch, (2n + 2) 2^Q words
    void* elements;    // element-product scratch, 2^Q slices
    FntProductPlan* plan;
};

uint32_t* at(const InPlaceProduct* q, uint64_t word) {
    return q->buffer + word;
}

void pointwise(const InPlaceProduct* q, uint64_t x, uint64_t y, uint32_t c) {
    fnt_pointwise_multiply_mt(at(q, x), at(q, y), q->n, q->s, c, q->elements, q->plan, q->Q);
}

// The weighted convolution of DA and DB: C2 with its top word at T/2 + H.
uint32_t negacyclic_folds(const InPlaceProduct* q) {
    const uint64_t T = q->T, H = q->H;
    const uint32_t c = q->k - 2;
    hntt_weight_pieces_checked(at(q, T / 2 + H / 2), q->n, q->s, c, at(q, 7 * T / 8 - H / 2), q->R,
                               q->scratch);
    hntt_forward_in_place(at(q, T / 2 + H / 2), q->n, q->s, c, q->scratch, q->Q);
    hntt_weight_pieces_checked(at(q, T), q->n, q->s, c, at(q, 5 * T / 4 - H / 2), q->R, q->scratch);
    hntt_forward_in_place(at(q, T), q->n, q->s, c, q->scratch, q->Q);
    pointwise(q, T / 2 + H / 2, T, c);
    hntt_inverse_in_place(at(q, T / 2 + H / 2), q->n, q->s, c, q->scratch, q->Q);
    return hntt_recombine_negacyclic_in_place_checked(at(q, T / 2 + H / 2), q->n, q->s, c, q->R,
                                                      q->scratch);
}

// C2 from the folds' flags: a difference equal to B^(H/2) = -1 makes the
// product its negated partner (or 1 when both are).
uint32_t fold_product_c2(const InPlaceProduct* q, uint32_t fA, uint32_t fB) {
    const uint64_t T = q->T, H = q->H;
    uint32_t* c2 = at(q, T / 2 + H / 2);
    if (fA && fB) {
        std::memset(c2, 0, 4 * (H / 2 + 1));
        c2[0] = 1;
        return 0;
    }
    if (fA) {
        negate_residue(at(q, 5 * T / 4 - H / 2), H / 2, c2);
        return 0;
    }
    if (fB) {
        negate_residue(at(q, 7 * T / 8 - H / 2), H / 2, c2);
        return 0;
    }
    return negacyclic_folds(q);
}

} // namespace

uint32_t fnt_split_add_sub(const uint32_t* source, uint64_t h, uint32_t* destination) {
    const uint32_t* lo = source;
    const uint32_t* hi = source + h;
    uint32_t* sum = destination;
    uint32_t* diff = destination + h;
    uint64_t acc = 0;
    for (uint64_t i = 0; i < h; i++) {
        acc += (uint64_t)lo[i] + hi[i];
        sum[i] = (uint32_t)acc;
        acc >>= 32;
    }
    // End-around carry: B^h = 1 modulo B^h - 1.
    for (uint64_t i = 0; acc && i < h; i++) {
        acc += sum[i];
        sum[i] = (uint32_t)acc;
        acc >>= 32;
    }
    int64_t b = 0;
    for (uint64_t i = 0; i < h; i++) {
        b += (int64_t)lo[i] - (int64_t)hi[i];
        diff[i] = (uint32_t)b;
        b >>= 32;
    }
    if (b == 0) return 0;
    // lo - hi + B^h + 1 (= lo - hi modulo B^h + 1); a carry out of the top
    // means lo - hi = -1, the value B^h.
    for (uint64_t i = 0; i < h; i++)
        if (++diff[i] != 0) return 0;
    return 1;
}

void fnt_halve_butterfly(uint32_t* x, uint64_t h, uint32_t t) {
    // S = U + V - t in the low half, D = U - V + t in the high half, each with
    // its signed carry out.
    int64_t sc = -(int64_t)t, dc = (int64_t)t;
    for (uint64_t i = 0; i < h; i++) {
        int64_t u = x[i], v = x[h + i];
        sc += u + v;
        dc += u - v;
        x[i] = (uint32_t)sc;
        x[h + i] = (uint32_t)dc;
        sc >>= 32;
        dc >>= 32;
    }
    // S + B^h D = S_lo + B^h (D_lo + sc) + dc B^(2h), and B^(2h) = 1.
    const uint64_t w = 2 * h;
    add_wrapped(x, w, h, sc);
    add_wrapped(x, w, 0, dc);
    // Halving modulo B^w - 1 (odd): an odd value gains the modulus first,
    // (Y + B^w - 1) / 2 = floor(Y / 2) + B^w / 2.
    const uint32_t odd = x[0] & 1;
    for (uint64_t i = 0; i + 1 < w; i++)
        x[i] = (x[i] >> 1) | (x[i + 1] << 31);
    x[w - 1] = (x[w - 1] >> 1) | (odd << 31);
}

int64_t hntt_multiply_in_place(Heap* heap, uint32_t* buffer, uint32_t k, uint32_t m,
                               const FftTwiddleTables* twiddles, uint32_t cap) {
    HnttShape sh;
    hntt_shape(&sh, k, m, cap, twiddles, false);
    InPlaceProduct q;
    q.buffer = buffer;
    q.n = sh.n;
    q.s = sh.n + 1;
    q.R = sh.p;
    q.T = sh.transform_words;
    q.H = sh.p << (k - 1);
    q.k = k;
    q.Q = sh.W;
    q.plan = &sh.plan;
    q.scratch = (uint32_t*)heap_alloc(heap, 4 * ((2 * q.n + 2) << q.Q), 8);
    q.elements = heap_alloc(heap, (4 * sh.plan.scratch_words) << q.Q, 16);
    const uint64_t T = q.T, H = q.H, n = q.n, s = q.s, R = q.R;
    uint32_t r = 0;

    // C1: the cyclic convolution of the folded sums.
    uint32_t fA = fnt_split_add_sub(at(&q, 0), H / 2, at(&q, 7 * T / 8 - H));
    hntt_spread_pieces(at(&q, T / 2), n, s, k - 2, at(&q, 7 * T / 8 - H), R);
    hntt_forward_in_place(at(&q, T / 2), n, s, k - 2, q.scratch, q.Q);
    uint32_t fB = fnt_split_add_sub(at(&q, T / 4), H / 2, at(&q, 5 * T / 4 - H));
    hntt_spread_pieces(at(&q, 7 * T / 8), n, s, k - 2, at(&q, 5 * T / 4 - H), R);
    hntt_forward_in_place(at(&q, 7 * T / 8), n, s, k - 2, q.scratch, q.Q);
    pointwise(&q, T / 2, 7 * T / 8, k - 2);
    hntt_inverse_in_place(at(&q, T / 2), n, s, k - 2, q.scratch, q.Q);
    r = hntt_recombine_cyclic_in_place_checked(at(&q, T / 2), n, s, k - 2, R, q.scratch);
    // C2, then C12 = A B mod (B^H - 1) in [T/2, T/2 + H).
    if (r == 0) r = fold_product_c2(&q, fA, fB);
    if (r == 0) {
        fnt_halve_butterfly(at(&q, T / 2), H / 2, buffer[T / 2 + H]);
        // C3: B first, since A's elements cover B's area.
        hntt_weight_pieces_down_checked(at(&q, T / 2 + H), n, s, k - 1, at(&q, T / 4), R,
                                        q.scratch);
        hntt_forward_in_place(at(&q, T / 2 + H), n, s, k - 1, q.scratch, q.Q);
        hntt_weight_pieces_down_checked(at(&q, 0), n, s, k - 1, at(&q, 0), R, q.scratch);
        hntt_forward_in_place(at(&q, 0), n, s, k - 1, q.scratch, q.Q);
        pointwise(&q, T / 2 + H, 0, k - 1);
        heap_free(q.elements);
        q.elements = nullptr;
        if (hntt_fault_hook) hntt_fault_hook(at(&q, T / 2 + H), n, k - 1);
        hntt_inverse_in_place(at(&q, T / 2 + H), n, s, k - 1, q.scratch, q.Q);
        r = hntt_recombine_negacyclic_in_place_checked(at(&q, T / 2 + H), n, s, k - 1, R,
                                                       q.scratch);
    }
    if (r == 0) fnt_halve_butterfly(at(&q, T / 2), H, buffer[T / 2 + 2 * H]);
    heap_free(q.elements);
    heap_free(q.scratch);
    return r ? HNTT_PRODUCT_FAILED : 0;
}
