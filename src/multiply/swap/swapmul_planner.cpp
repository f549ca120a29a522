// Out-of-core planners. Search: blocks of 2^j elements from the largest down,
// the first whose shape is usable and whose buffers fit H = free bytes less
// the element scratch; then the block grows by the elements the spare bytes
// still hold (4 (n + p + 1) bytes each: a raw piece and a work element) and
// is solved again, so the Work buffer takes all the memory the shape leaves.
#include "multiply/swap/swapmul_plan.h"

namespace {

constexpr uint64_t PLAN_MIN_FREE_BYTES = 368; // free memory below this counts as this

typedef int (*Solver)(uint32_t, uint64_t, uint64_t, uint64_t, uint32_t, uint64_t, SwapMulPlan*);

[[noreturn]] void size_exceeded() {
    fatal_error(L"Maximum supported multiplication size has been exceeded.");
}

// (k, m) for a product of S words. Below about 10^5 words the tables give
// 3 to 8 levels of long elements, whose shapes cannot shrink the block below
// a large part of the transform (none at all below 4 levels); those products
// take the searched parameters, which start at 9 levels.
constexpr uint32_t PLAN_MIN_TABLE_LEVELS = 9;

void parameters(uint64_t S, bool square, uint32_t* k, uint32_t* m) {
    int refused = square ? hntt_params_square(S, k, m) : hntt_params_multiply(S, k, m);
    if (refused) size_exceeded();
    uint32_t k2, m2;
    if (*k < PLAN_MIN_TABLE_LEVELS && hntt_params_compute(S, &k2, &m2) == 0) *k = k2, *m = m2;
}

void choose(uint64_t S, bool square, uint64_t free_bytes, uint64_t target, uint32_t T,
            SwapMulPlanChoice* c) {
    parameters(S, square, &c->k, &c->m);
    const uint32_t k = c->k;
    c->n = ((uint64_t)c->m << k) >> 7;
    c->p = (((uint64_t)c->m << k) >> 8) - 1;
    const uint64_t n = c->n, p = c->p;
    const Solver solve = square ? swapmul_square_plan_solve : swapmul_multiply_plan_solve;
    const uint64_t M = free_bytes < PLAN_MIN_FREE_BYTES ? PLAN_MIN_FREE_BYTES : free_bytes;
    c->scratch_bytes =
        square ? swapmul_square_scratch_bytes(n, T) : hntt_pointwise_scratch_bytes(n, T);
    // The scratch block's own overhead and alignment come off too, so that
    // the five blocks always fit what the search allowed.
    const uint64_t F = c->scratch_bytes + heap_block_overhead(16) + 16;
    const uint64_t H = M > F ? M - F : 0;

    SwapMulPlan plan{};
    bool found = false;
    for (int64_t j = square ? (int64_t)k - 1 : (int64_t)k; j >= 3; j--) {
        solve(k, n, p, 1ull << j, T, target, &plan);
        if (plan.usable && plan.buffer_bytes <= H) {
            found = true;
            break;
        }
    }
    if (!found) fatal_error(L"Insufficient Memory to perform Swap Multiplication.");

    const uint64_t block = plan.block_elements;
    const uint64_t extra = (H - plan.buffer_bytes) / (4 * (n + p + 1));
    SwapMulPlan wide{};
    int answer = solve(k, n, p, block + extra, T, target, &wide);
    if (answer == 0 && wide.usable && wide.buffer_bytes <= H) {
        plan = wide;
    } else {
        const uint64_t h = 1ull << wide.outer_levels;
        SwapMulPlan less{};
        if (h < extra && solve(k, n, p, block + extra - h, T, target, &less) == 0 && less.usable &&
            less.buffer_bytes <= H)
            plan = less;
        else
            solve(k, n, p, block, T, target, &plan);
    }
    c->plan = plan;
}

uint64_t io_target(const SwapDiskList* disks, uint64_t min_io_bytes) {
    return min_io_bytes * swap_disk_count(disks);
}

struct PlanBuffers {
    uint32_t* raw;
    uint32_t* work;
    uint32_t* carry;
    uint32_t* transform;
    void* pointwise;
};

PlanBuffers allocate(Heap* heap, const SwapMulPlanChoice* c, uint32_t T) {
    const uint64_t n = c->n, be = c->plan.block_elements;
    PlanBuffers b;
    b.raw = (uint32_t*)heap_alloc(heap, 4 * c->p * be, 8);
    b.work = (uint32_t*)heap_alloc(heap, 4 * (n + 1) * be, 8);
    b.carry = (uint32_t*)heap_alloc(heap, 4 * (n + 1) << c->plan.outer_levels, 8);
    b.transform = (uint32_t*)heap_alloc(heap, 4 * (2 * n + 2) << T, 8);
    b.pointwise = heap_alloc(heap, c->scratch_bytes, 16);
    return b;
}

void release(PlanBuffers* b) {
    heap_free(b->raw);
    heap_free(b->work);
    heap_free(b->carry);
    heap_free(b->transform);
    heap_free(b->pointwise);
}

// Plans and runs a product (square when b is null) whose operands the
// caller has trimmed.
int64_t plan_run(Heap* heap, const SwapDiskList* disks, uint64_t min_io_bytes, SwapPointer a,
                 uint64_t la, const SwapPointer* b, uint64_t lb, SwapPointer* out, uint64_t cut,
                 const FftTwiddleTables* twiddles, void* staging, uint64_t staging_bytes,
                 uint32_t T, int32_t status_level) {
    const bool square = b == nullptr;
    const uint64_t target = io_target(disks, min_io_bytes);
    SwapMulPlanChoice c;
    choose(la + lb, square, heap_free_bytes(heap), target, T, &c);
    FntProductPlan element_plan;
    (square ? mulsize_element_plan_sqr : mulsize_element_plan_mul)(&element_plan, twiddles, c.n);
    // heap_alloc ends the program when a buffer does not fit: none is ever
    // missing here.
    PlanBuffers buf = allocate(heap, &c, T);
    SwapMulPlan check;
    const Solver solve = square ? swapmul_square_plan_solve : swapmul_multiply_plan_solve;
    if (solve(c.k, c.n, c.p, c.plan.block_elements, T, target, &check) != 0)
        fatal_error(L"Insufficient Memory for Advanced Swap.");
    const uint64_t S = c.plan.block_elements;
    int result;
    if (square)
        result = (c.plan.steps == 3 ? swapmul_square_3step : swapmul_square_5step)(
            disks, SWAPMUL_PRODUCT_SLACK_BYTES, a, la, 1, out, cut, c.p, c.n, c.k, S, buf.raw,
            buf.work, buf.carry, buf.transform, buf.pointwise, &element_plan, staging,
            staging_bytes, T, status_level);
    else
        result = (c.plan.steps == 3 ? swapmul_multiply_3step : swapmul_multiply_5step)(
            disks, SWAPMUL_PRODUCT_SLACK_BYTES, a, la, 1, *b, lb, 1, out, cut, c.p, c.n, c.k, S,
            buf.raw, buf.work, buf.carry, buf.transform, buf.pointwise, &element_plan, staging,
            staging_bytes, T, status_level);
    release(&buf);
    return result ? HNTT_PRODUCT_FAILED : 0;
}

} // namespace

uint64_t swapmul_square_scratch_bytes(uint64_t n, uint32_t t) {
    FntProductPlan plan;
    mulsize_element_plan_sqr(&plan, nullptr, n);
    return (4 * plan.scratch_words) << t;
}

void swapmul_multiply_plan_choose(uint64_t la, uint64_t lb, uint64_t free_bytes,
                                  uint64_t io_target_bytes, uint32_t T, SwapMulPlanChoice* choice) {
    choose(la + lb, false, free_bytes, io_target_bytes, T, choice);
}

void swapmul_square_plan_choose(uint64_t l, uint64_t free_bytes, uint64_t io_target_bytes,
                                uint32_t T, SwapMulPlanChoice* choice) {
    choose(2 * l, true, free_bytes, io_target_bytes, T, choice);
}

int64_t swapmul_multiply_plan(Heap* heap, const SwapDiskList* disks, uint64_t min_io_bytes,
                              SwapPointer a, uint64_t la, SwapPointer b, uint64_t lb,
                              SwapPointer* out, uint64_t cut, const FftTwiddleTables* twiddles,
                              void* staging, uint64_t staging_bytes, uint32_t thread_levels,
                              int32_t status_level) {
    swapmul_trim_product(&a, &la, &b, &lb, &cut);
    return plan_run(heap, disks, min_io_bytes, a, la, &b, lb, out, cut, twiddles, staging,
                    staging_bytes, thread_levels, status_level);
}

int64_t swapmul_square_plan(Heap* heap, const SwapDiskList* disks, uint64_t min_io_bytes,
                            SwapPointer a, uint64_t l, SwapPointer* out, uint64_t cut,
                            const FftTwiddleTables* twiddles, void* staging, uint64_t staging_bytes,
                            uint32_t thread_levels, int32_t status_level) {
    swapmul_trim_square(&a, &l, &cut);
    return plan_run(heap, disks, min_io_bytes, a, l, nullptr, l, out, cut, twiddles, staging,
                    staging_bytes, thread_levels, status_level);
}
