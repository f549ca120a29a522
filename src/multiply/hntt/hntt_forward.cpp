// Cache-blocked forward transform and its threads. A block of 2^L elements
// (L > 8) is cut four-step fashion:
//
//   row pass   2^(L-B) groups of 2^B elements 2^(L-B) apart, group j with
//              exponent a + j w_L (w_L = 128n / 2^L), B = hntt_block_levels;
//   sub-blocks 2^B runs of 2^(L-B) consecutive elements, all with a 2^B;
//
// until a block has 8 levels or fewer and goes to a pass group. The entries
// start with the first pass over the columns (which reads the operand), then
// the rows of 2^(k-L) consecutive elements with exponent 0.
//
// Threads split a list in halves (the first on a new thread, the second on
// this one with the next scratch slice, both one thread level down) while the
// work of the half repays a thread: HNTT_THREAD_WORK word-levels for block
// lists (levels x n x elements, over the whole list), words for group lists.
#include "multiply/hntt/fnt_internal.h"
#include "multiply/hntt/hntt_tuning.h"

// Returns the largest i from 3 to L / 2 for which 2^i elements of n + 1 words plus 2n + 2 words of
// scratch stay below HNTT_BLOCK_BYTES, or 2 when not even i = 3 qualifies. The bound L / 2 leaves
// at least half the levels to the sub-blocks: L = 9 is cut at most into 4 + 5, and L = 5 into 2 +
// 3. L has to exceed 2, or the callers' L - B would have nothing left.
uint32_t hntt_block_levels(uint32_t L, uint64_t n) {
    uint32_t i = 3;
    while (i <= L / 2 && 4 * (n + 1) * (1ull << i) + 8 * n + 8 < HNTT_BLOCK_BYTES)
        i++;
    return i - 1 >= 3 ? i - 1 : 2;
}

void hntt_check_address_limit(uint64_t stride, uint32_t c) {
    uintptr_t s = (uintptr_t)stride;
    // The bound on c comes first because a shift by the full pointer width is undefined. s !=
    // stride catches a stride that a 32-bit address type truncates, and shifting back exposes bits
    // lost at the top.
    if (c >= 8 * sizeof(uintptr_t) || s != stride || ((s << c) >> c) != s) fatal_limit_exceeded();
}

void fatal_limit_exceeded() {
    console_print(L"\n\n");
    console_print(L"FATAL ERROR: Limit Exceeded");
    console_print(L"\n\n");
    console_print(L"Architectural Limit Exceeded: ");
    console_print(L"Hybrid Number-Theoretic Transform");
    console_print(L"\n\n");
    console_print(
        L"The transform parameters is over the limit that can be represented\nunder the current "
        L"address space.");
    console_print(L"\n");
    fatal_pause_exit(1);
}

// Each level squares the factor that a stands for, so after the B row levels the sub-blocks carry
// a << B. The rows have to be complete first: sub-block i consists of slot i of every row group.
void hntt_forward_block(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                        uint32_t* scratch) {
    if (L <= 8) {
        fnt_forward_kernel(x, n, s, L, a, scratch);
        return;
    }
    uint32_t B = hntt_block_levels(L, n);
    uint64_t G = 1ull << (L - B);
    hntt_forward_rows(x, n, s, s * G, B, a, hntt_root_step(n, L), G, scratch);
    for (uint64_t i = 0; i < (1ull << B); i++)
        hntt_forward_block(x + i * s * G, n, s, L - B, a << B, scratch);
}

// The groups interleave: neighbours start s apart while the elements of one group lie gs apart.
// They run in turn, so one scratch slice of 2n + 2 words serves them all. A group of more than 8
// levels is itself cut again, with gs as its element distance.
void hntt_forward_rows(uint32_t* x, uint64_t n, uint64_t s, uint64_t gs, uint32_t B, uint64_t a,
                       uint64_t w, uint64_t count, uint32_t* scratch) {
    for (uint64_t j = 0; j < count; j++) {
        if (B <= 8)
            fnt_forward_kernel(x + j * s, n, gs, B, a + j * w, scratch);
        else
            hntt_forward_block(x + j * s, n, gs, B, a + j * w, scratch);
    }
}

// Exponent 0 stays 0 when shifted by B, so the sub-blocks are again unit blocks and the function
// can call itself on all 2^B of them as one list. The row groups still need their exponents j w_L;
// only group 0 runs without one.
void hntt_forward_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch,
                       uint64_t count) {
    for (uint64_t b = 0; b < count; b++) {
        uint32_t* block = x + b * (s << L);
        if (L <= 8) {
            fnt_forward_kernel_unit(block, n, s, L, scratch);
            continue;
        }
        uint32_t B = hntt_block_levels(L, n);
        uint64_t G = 1ull << (L - B);
        hntt_forward_rows(block, n, s, s * G, B, 0, hntt_root_step(n, L), G, scratch);
        hntt_forward_unit(block, n, s, L - B, scratch, 1ull << B);
    }
}

// Work of a block list, in word-levels.
static uint64_t list_work(uint64_t count, uint32_t L, uint64_t n) {
    // Example: 4 blocks of 5 levels with n = 64 give 4 * 5 * (64 << 5) = 40960.
    return count * L * (n << L);
}

// A call with T thread levels owns 2^T slices of 2n + 2 words and hands the upper half to its
// second child. With T = 2 the children get slices 0-1 and 2-3. T must be at least 1 for the
// shift.
static uint32_t* upper_slice(uint32_t* scratch, uint64_t n, uint32_t T) {
    return scratch + ((2 * n + 2) << (T - 1));
}

// Tries three ways in order: run the list serially, halve it, or, for a single block, thread its
// row pass and then treat its sub-blocks as a new list. A single block of 5 to 8 levels, which the
// serial path would give whole to a kernel, is therefore cut here so that there is something to
// divide.
uint32_t hntt_forward_block_thread(void* p) {
    const HnttForwardBlockArgs* g = (const HnttForwardBlockArgs*)p;
    uint64_t n = g->n, s = g->stride, count = g->count;
    uint32_t L = g->levels, T = g->thread_levels;
    if (T == 0 || L <= 4 || list_work(count, L, n) < HNTT_THREAD_WORK) {
        for (uint64_t b = 0; b < count; b++)
            hntt_forward_block(g->data + b * (s << L), n, s, L, g->a, g->scratch);
        return 0;
    }
    if (count >= 2) {
        uint64_t h = count / 2;
        // An odd count leaves the extra block with the first half: 5 blocks split into 3 and 2.
        // Both argument records live in this frame, so hntt_fork2 must have finished both halves
        // when it returns.
        HnttForwardBlockArgs first = {g->data, n, s, L, g->a, g->scratch, count - h, T - 1};
        HnttForwardBlockArgs second = {g->data + (count - h) * (s << L), n, s,    L, g->a,
                                       upper_slice(g->scratch, n, T),    h, T - 1};
        hntt_fork2(hntt_forward_block_thread, &first, &second);
        return 0;
    }
    uint32_t B = hntt_block_levels(L, n);
    uint64_t G = 1ull << (L - B);
    hntt_forward_block_mt(g->data, n, s, s * G, B, g->a, hntt_root_step(n, L), G, g->scratch, T);
    // The row pass is over by now, so its threads and scratch slices are free again and the
    // sub-blocks get the full T.
    HnttForwardBlockArgs sub = {g->data, n, s, L - B, g->a << B, g->scratch, 1ull << B, T};
    hntt_forward_block_thread(&sub);
    return 0;
}

// Same scheme as hntt_forward_block_thread, for blocks with exponent 0: no exponent has to travel
// with the halves, and the leaves run the unit kernels.
uint32_t hntt_forward_thread(void* p) {
    const HnttForwardUnitArgs* u = (const HnttForwardUnitArgs*)p;
    uint64_t n = u->n, s = u->stride, count = u->count;
    uint32_t L = u->levels, T = u->thread_levels;
    if (T == 0 || L <= 4 || list_work(count, L, n) < HNTT_THREAD_WORK) {
        hntt_forward_unit(u->data, n, s, L, u->scratch, count);
        return 0;
    }
    if (count >= 2) {
        uint64_t h = count / 2;
        HnttForwardUnitArgs first = {u->data, n, s, L, u->scratch, count - h, T - 1};
        HnttForwardUnitArgs second = {u->data + (count - h) * (s << L), n, s,    L,
                                      upper_slice(u->scratch, n, T),    h, T - 1};
        hntt_fork2(hntt_forward_thread, &first, &second);
        return 0;
    }
    uint32_t B = hntt_block_levels(L, n);
    uint64_t G = 1ull << (L - B);
    hntt_forward_block_mt(u->data, n, s, s * G, B, 0, hntt_root_step(n, L), G, u->scratch, T);
    HnttForwardUnitArgs sub = {u->data, n, s, L - B, u->scratch, 1ull << B, T};
    hntt_forward_thread(&sub);
    return 0;
}

// Unpacks the record for hntt_fork2. step is the distance between groups and stride the distance
// within one; swapping them would mix the groups.
uint32_t hntt_forward_rows_thread(void* p) {
    const HnttForwardRowsArgs* r = (const HnttForwardRowsArgs*)p;
    hntt_forward_block_mt(r->data, r->n, r->step, r->stride, r->levels, r->a, r->w, r->count,
                          r->scratch, r->thread_levels);
    return 0;
}

// Halves the group list while its work, levels included, repays a thread. A single group that is
// still large enough is cut four-step fashion itself, with gs in the place of s.
void hntt_forward_block_mt(uint32_t* x, uint64_t n, uint64_t s, uint64_t gs, uint32_t B, uint64_t a,
                           uint64_t w, uint64_t count, uint32_t* scratch, uint32_t T) {
    if (T == 0 || list_work(count, B, n) < HNTT_THREAD_WORK) {
        hntt_forward_rows(x, n, s, gs, B, a, w, count, scratch);
        return;
    }
    if (count >= 2) {
        uint64_t h = count / 2;
        HnttForwardRowsArgs first = {x, n, s, gs, B, a, w, h, scratch, T - 1};
        // The second half starts at group h, so both its data and its exponent move on: with count
        // = 8 it begins at x + 4s with a + 4w.
        HnttForwardRowsArgs second = {
            x + h * s, n, s, gs, B, a + h * w, w, count - h, upper_slice(scratch, n, T), T - 1};
        hntt_fork2(hntt_forward_rows_thread, &first, &second);
        return;
    }
    uint32_t t = B < T ? B : T;
    if (t == 0 || B <= 4) {
        hntt_forward_block(x, n, gs, B, a, scratch);
        return;
    }
    uint32_t Bi = hntt_block_levels(B, n);
    uint64_t G = 1ull << (B - Bi);
    // The root step is that of a block of B levels, because this one group is now the whole block
    // being cut.
    hntt_forward_block_mt(x, n, gs, gs * G, Bi, a, hntt_root_step(n, B), G, scratch, t);
    HnttForwardBlockArgs sub = {x, n, gs, B - Bi, a << Bi, scratch, 1ull << Bi, t};
    hntt_forward_block_thread(&sub);
}

void hntt_forward_transform(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch,
                            uint64_t count, uint32_t t) {
    hntt_check_address_limit(s, L);
    // Thread levels are capped at L, so scratch needs (2n + 2) << min(t, L) words.
    HnttForwardUnitArgs u = {x, n, s, L, scratch, count, t < L ? t : L};
    hntt_forward_thread(&u);
}

// ---------------------------------------------------------------------------
// Entries from an operand of words
// ---------------------------------------------------------------------------

void hntt_forward(const uint32_t* operand, uint64_t length, uint64_t p, uint32_t* buffer,
                  uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch) {
    hntt_check_address_limit(stride, k);
    HnttOperand op = {operand, length, p, k, n};
    if (k <= 4) {
        fnt_forward_first_pass_unit(&op, buffer, n, stride, k, scratch);
        return;
    }
    // Example: k = 10 with L = 5 reads 32 columns of 32 elements, column j with exponent j s, then
    // runs 32 rows of 5 levels. Each row takes one slot from every column, so no row may start
    // before the last column is done.
    uint32_t L = hntt_block_levels(k, n);
    uint64_t c = 1ull << (k - L);
    uint64_t s = hntt_root_step(n, k);
    for (uint64_t j = 0; j < c; j++)
        fnt_forward_first_pass(&op, j, c, buffer + j * stride, n, stride * c, L, j * s, scratch);
    hntt_forward_unit(buffer, n, stride, k - L, scratch, 1ull << L);
}

void hntt_forward_mt(const uint32_t* operand, uint64_t length, uint64_t p, uint32_t* buffer,
                     uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch, uint32_t T) {
    // Capped before use, because T also fixes how many scratch slices are touched: (2n + 2) << T
    // words at most.
    if (T > k) T = k;
    if (k <= 4 || T == 0) {
        hntt_forward(operand, length, p, buffer, n, stride, k, scratch);
        return;
    }
    HnttOperand op = {operand, length, p, k, n};
    uint32_t L = hntt_block_levels(k, n);
    uint64_t c = 1ull << (k - L);
    HnttFirstPassArgs fp = {&op, buffer, n, stride, k, L, scratch, 0, c, T};
    hntt_first_pass_thread(&fp);
    uint32_t R = k - L;
    // The rows have only R levels, so the thread depth is limited a second time, to R.
    uint32_t w = R < T ? R : T;
    HnttForwardUnitArgs rows = {buffer, n, stride, R, scratch, 1ull << L, w};
    hntt_forward_thread(&rows);
}

// Lets hntt_fork2 run the transforms of two operands side by side, as hntt_multiply_swap_io does.
uint32_t hntt_forward_mt_thread(void* args) {
    HnttForwardArgs* a = (HnttForwardArgs*)args;
    hntt_forward_mt(a->operand, a->length, a->p, a->buffer, a->n, a->stride, a->k, a->scratch,
                    a->thread_levels);
    return 0;
}
