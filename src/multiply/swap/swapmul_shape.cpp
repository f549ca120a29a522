// Plan shapes of an out-of-core product. For a requested block of S elements:
//
//                    one level (three steps)    two levels (five steps)
//   B  product       min(S, 2^k)                min(S, 2^(k-2))
//      square        min(S, 2^(k-1))            min(S, 2^(k-3))
//   c                bitlen(B)
//   inner            c - 3 (product), c - 2 (square)
//   pointwise        c - 1
//   r = k - inner    outer = r                  outer = r/2, middle = r - r/2
//   usable           outer <= c - 2             middle <= c - 2
//   block            B down to a multiple of 2^outer (2^middle)
//
// "usable" makes every pass's half block at least one column wide: the pass
// splitting 2^x levels needs 2^(x+1) elements and c - 1 levels fit in B.
#include "multiply/swap/swapmul_plan.h"

namespace {

uint32_t bitlen(uint64_t x) {
    uint32_t c = 0;
    while (x) {
        c++;
        x >>= 1;
    }
    return c;
}

// The figures of one shape; 0 when usable.
int shape(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T, bool square, bool two_levels,
          SwapMulPlan* plan) {
    uint32_t cap_levels = k - (square ? 1 : 0) - (two_levels ? 2 : 0);
    uint64_t B = S < (1ull << cap_levels) ? S : (1ull << cap_levels);
    int64_t c = bitlen(B);
    int64_t inner = c - (square ? 2 : 3);
    int64_t r = (int64_t)k - inner;
    int64_t outer = two_levels ? r / 2 : r;
    int64_t middle = two_levels ? r - r / 2 : 0;
    int64_t split = two_levels ? middle : outer;
    *plan = {};
    plan->steps = two_levels ? 5 : 3;
    if (inner < 0 || split > c - 2 || split < 0 || outer < 0) return 1;
    plan->outer_levels = (uint32_t)outer;
    plan->middle_levels = (uint32_t)middle;
    plan->inner_levels = (uint32_t)inner;
    plan->pointwise_levels = (uint32_t)(c - 1);
    plan->usable = 1;
    plan->block_elements = B >> split << split;
    uint64_t h = 1ull << outer;
    plan->buffer_bytes =
        4 * (n + 1) * h + 4 * (((2 * n + 2) << T) + (n + p + 1) * plan->block_elements) + 288;
    plan->sequential_io_bytes = 4 * p * (plan->block_elements / 2) / h;
    return 0;
}

int check(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T, bool square, bool two,
          SwapMulPlan* plan) {
    if (k < (two ? 6u : 4u)) {
        *plan = {};
        plan->steps = two ? 5 : 3;
        return 1;
    }
    return shape(k, n, p, S, T, square, two, plan);
}

int solve(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T, uint64_t target, bool square,
          SwapMulPlan* plan) {
    SwapMulPlan one{};
    one.steps = 3;
    uint64_t io1 = 0;
    if (k >= 4 && shape(k, n, p, S, T, square, false, &one) == 0) io1 = one.sequential_io_bytes;
    if (k < 6 || (one.usable && io1 >= target)) {
        *plan = one;
        return 0;
    }
    SwapMulPlan two{};
    int two_bad = shape(k, n, p, S, T, square, true, &two);
    uint64_t io2 = two_bad ? 0 : two.sequential_io_bytes;
    if (k < 8 || (!two_bad && io2 >= target)) {
        *plan = two;
        return 0;
    }
    if (io1 > io2) {
        // Only the block reaches the driver, which derives its own two-level
        // shape from it: five steps with the longer one-level block.
        *plan = one;
        plan->steps = 5;
        return 0;
    }
    *plan = two;
    return two_bad ? 1 : 0;
}

} // namespace

int swapmul_multiply_3step_check(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                                 SwapMulPlan* plan) {
    return check(k, n, p, S, T, false, false, plan);
}

int swapmul_square_3step_check(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                               SwapMulPlan* plan) {
    return check(k, n, p, S, T, true, false, plan);
}

int swapmul_multiply_5step_check(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                                 SwapMulPlan* plan) {
    return check(k, n, p, S, T, false, true, plan);
}

int swapmul_square_5step_check(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                               SwapMulPlan* plan) {
    return check(k, n, p, S, T, true, true, plan);
}

int swapmul_multiply_plan_solve(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                                uint64_t io_target_bytes, SwapMulPlan* plan) {
    return solve(k, n, p, S, T, io_target_bytes, false, plan);
}

int swapmul_square_plan_solve(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                              uint64_t io_target_bytes, SwapMulPlan* plan) {
    return solve(k, n, p, S, T, io_target_bytes, true, plan);
}

uint64_t swapmul_pass_file_bytes(uint64_t n, uint32_t k) {
    // 1/64 more than the elements plus a little, rounded down to 8 bytes: the
    // size the disk estimates of the Advanced Swap mode count per pass file.
    double bytes = (double)((4 * n + 4) << k) * 1.015625119498;
    return ((uint64_t)bytes + 156) & ~7ull;
}
