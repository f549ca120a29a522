// Three-step convolution: forward pass per operand over the outer levels,
// one pointwise pass with the inner levels, the inverse pass. Files beside
// the operands: A (pass 1 - A on), B (pass 1 - B to pass 2), the product
// (pass 3 on, owned by the result).
#include "multiply/swap/swapmul_plan.h"

// Convolves two operands held in files, or one with itself, in three passes and reports progress
// between them. Each operand goes through swapmul_driver_forward into a new pass file, a pointwise
// pass leaves the products in A's file, and swapmul_driver_inverse turns that file into the kept
// product words. The public entries only forward to three_step, where a null b selects the square.
// The progress and driver functions also serve the five-step convolution. swapmul_progress_start
// has to come before the other progress calls, because it clears the fields they test.
void swapmul_progress_start(SwapMulProgress* progress, int32_t level) {
    *progress = {level, 0, 0, 0};
    if (level >= 2) progress->total_start = timer_now();
}

// A pass_start of 0 means that no pass is being timed. The first pass therefore has no predecessor
// to print, and a step that reports its own time can clear the field to suppress this line.
static void end_pass(SwapMulProgress* progress) {
    if (progress->level >= 2 && progress->pass_start) {
        console_printf("%g", timer_seconds_since(progress->pass_start));
        console_print(L"\n");
    }
}

// Closes the running pass before opening the next, so a pass needs no end call of its own. segment
// is used at level 1 only, label from level 2 on; below level 1 nothing is shown. Popping before
// pushing keeps a single segment of this report on the status line.
void swapmul_progress_pass(SwapMulProgress* progress, const wchar_t* segment,
                           const wchar_t* label) {
    if (progress->level == 1) {
        if (progress->pushed) status_pop();
        status_push_text(segment, 'R', progress->pushed ? 1 : 2);
        progress->pushed = 1;
    } else if (progress->level >= 2) {
        end_pass(progress);
        console_print(label);
        progress->pass_start = timer_now();
    }
}

// Needed once after the last pass, whose segment or seconds no further swapmul_progress_pass would
// clear or print.
void swapmul_progress_end(SwapMulProgress* progress) {
    if (progress->level == 1 && progress->pushed) status_pop();
    if (progress->level >= 2) {
        end_pass(progress);
        console_print(L"Total Time...   ");
        console_printf("%g", timer_seconds_since(progress->total_start));
        console_print(L"\n");
    }
}

// operand is a copy, so with keep 0 the caller's own pointer still names the destroyed file and
// must not be used again. The operand goes only after the pass has read it, so both files take up
// disk space during the pass. The caller has to destroy the returned file.
SwapPointer swapmul_driver_forward(const SwapMulDriver* v, SwapPointer operand, uint64_t len,
                                   uint32_t keep) {
    SwapPointer file = raidfile_create(swapmul_pass_file_bytes(v->n, v->k), v->disks);
    swapmul_forward_pass(operand, len, v->p, file, v->n, v->k, v->d, v->outer, v->raw, v->work,
                         v->transform, v->staging, v->staging_bytes, v->T);
    if (!keep) raidfile_destroy(&operand);
    return file;
}

// Only the words [cut, L) get room, plus slack bytes: L = 2000 and cut = 900 give 1100 words, or
// 4400 bytes before slack. cut must not exceed L, or the unsigned difference wraps. A is destroyed
// whatever the result, while *out is left to the caller even when the result is nonzero.
int swapmul_driver_inverse(const SwapMulDriver* v, SwapPointer* out, uint64_t L, uint64_t cut,
                           uint64_t slack, SwapPointer* A) {
    *out = raidfile_create(4 * (L - cut) + slack, v->disks);
    int result =
        swapmul_inverse_pass(out, L, cut, v->p, A, v->n, v->k, v->d, v->outer, v->raw, v->work,
                             v->carry, v->transform, v->staging, v->staging_bytes, v->T);
    raidfile_destroy(A);
    return result;
}

namespace {

// The three steps of a product, or of a square when b is null.
int three_step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t la,
               uint32_t keep_a, const SwapPointer* b, uint64_t lb, uint32_t keep_b,
               SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n, uint32_t k, uint64_t S,
               uint32_t* raw, uint32_t* work, uint32_t* carry, uint32_t* transform, void* pointwise,
               const FntProductPlan* plan, void* staging, uint64_t staging_bytes, uint32_t T,
               int32_t status_level) {
    SwapMulPlan shape;
    // shape has no values until the check has run. The forward and inverse passes must split the
    // levels alike, so both take outer_levels from this one plan through v.
    int refused = b ? swapmul_multiply_3step_check(k, n, p, S, T, &shape)
                    : swapmul_square_3step_check(k, n, p, S, T, &shape);
    if (refused)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"",
                        L"Buffer is not large enough for 3-pass.");
    const SwapMulDriver v = {
        disks, n,         p,       shape.block_elements, k, shape.outer_levels, T, raw, work,
        carry, transform, staging, staging_bytes};
    SwapMulProgress progress;
    swapmul_progress_start(&progress, status_level);
    if (b) {
        swapmul_progress_pass(&progress, L" M-3A: ", L"Pass 1 - A...   ");
        // With keep_a 0 the file of a is gone once this returns, so b must not lie in the same
        // file.
        SwapPointer A = swapmul_driver_forward(&v, a, la, keep_a);
        swapmul_progress_pass(&progress, L" M-3B: ", L"Pass 1 - B...   ");
        SwapPointer B = swapmul_driver_forward(&v, *b, lb, keep_b);
        swapmul_progress_pass(&progress, L" M-3P: ", L"Pass 2...       ");
        swapmul_pointwise_multiply_pass(A, B, n, k, shape.pointwise_levels, shape.inner_levels,
                                        work, transform, pointwise, plan, staging, staging_bytes,
                                        T);
        // B is spent once its values are multiplied into A. Dropping it before the inverse pass
        // creates the product file keeps the two from taking up disk space together.
        raidfile_destroy(&B);
        swapmul_progress_pass(&progress, L" M-3I: ", L"Pass 3...       ");
        int result = swapmul_driver_inverse(&v, out, la + lb, cut, slack, &A);
        swapmul_progress_end(&progress);
        return result;
    }
    swapmul_progress_pass(&progress, L" S-3F: ", L"Pass 1...       ");
    SwapPointer A = swapmul_driver_forward(&v, a, la, keep_a);
    swapmul_progress_pass(&progress, L" S-3P: ", L"Pass 2...       ");
    swapmul_pointwise_square_pass(A, n, k, shape.pointwise_levels, shape.inner_levels, work,
                                  transform, pointwise, plan, staging, staging_bytes, T);
    swapmul_progress_pass(&progress, L" S-3I: ", L"Pass 3...       ");
    int result = swapmul_driver_inverse(&v, out, 2 * la, cut, slack, &A);
    swapmul_progress_end(&progress);
    return result;
}

} // namespace

int swapmul_multiply_3step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t la,
                           uint32_t keep_a, SwapPointer b, uint64_t lb, uint32_t keep_b,
                           SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n, uint32_t k,
                           uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                           uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                           void* staging, uint64_t staging_bytes, uint32_t T,
                           int32_t status_level) {
    // The non-null &b marks a product, even if both operands hold the same number.
    return three_step(disks, slack, a, la, keep_a, &b, lb, keep_b, out, cut, p, n, k, S, raw, work,
                      carry, transform, pointwise, plan, staging, staging_bytes, T, status_level);
}

int swapmul_square_3step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t l,
                         uint32_t keep_a, SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n,
                         uint32_t k, uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                         uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                         void* staging, uint64_t staging_bytes, uint32_t T, int32_t status_level) {
    // The null b selects the square; the l and 1 after it fill the places of lb and keep_b, which
    // that path does not read.
    return three_step(disks, slack, a, l, keep_a, nullptr, l, 1, out, cut, p, n, k, S, raw, work,
                      carry, transform, pointwise, plan, staging, staging_bytes, T, status_level);
}
