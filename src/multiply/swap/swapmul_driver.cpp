// The out-of-core drivers, three steps or five, products and squares in one
// body: the pass files, the order of the passes and the progress report.
//
//   three steps  forward A (, B) | pointwise pass on the whole file  | inverse
//   five steps   forward A (, B) | per row of the 2^outer rows: the  | inverse
//                                  forward middle pass (A, B), the
//                                  pointwise pass, the inverse middle
//
// Files beside the operands: A (pass 1 - A on), B (pass 1 - B to the end of
// the pointwise or middle step), the product (pass 3 on, owned by the result).
#include "multiply/swap/swapmul_plan.h"

namespace {

// Progress: status-line segments at level 1, timed console lines from
// level 2 on.
struct Progress {
    int32_t level;
    uint32_t pushed;
    int64_t total_start;
    int64_t pass_start;
};

void progress_start(Progress* progress, int32_t level) {
    *progress = {level, 0, 0, 0};
    if (level >= 2) progress->total_start = timer_now();
}

void end_pass(Progress* progress) {
    if (progress->level >= 2 && progress->pass_start) {
        console_printf("%g", timer_seconds_since(progress->pass_start));
        console_print(L"\n");
    }
}

// Ends the running pass (its seconds) and starts the next one.
void progress_pass(Progress* progress, const wchar_t* segment, const wchar_t* label) {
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

// Ends the running pass and prints the total.
void progress_end(Progress* progress) {
    if (progress->level == 1 && progress->pushed) status_pop();
    if (progress->level >= 2) {
        end_pass(progress);
        console_print(L"Total Time...   ");
        console_printf("%g", timer_seconds_since(progress->total_start));
        console_print(L"\n");
    }
}

// The status segments and console labels of one driver's passes: the first
// forward pass, the second (products only), the pointwise or middle step,
// the inverse pass. By [five steps][square].
struct PassTexts {
    const wchar_t* segment[4];
    const wchar_t* label[4];
};

const PassTexts PASS_TEXTS[2][2] = {
    {{{L" M-3A: ", L" M-3B: ", L" M-3P: ", L" M-3I: "},
      {L"Pass 1 - A...   ", L"Pass 1 - B...   ", L"Pass 2...       ", L"Pass 3...       "}},
     {{L" S-3F: ", nullptr, L" S-3P: ", L" S-3I: "},
      {L"Pass 1...       ", nullptr, L"Pass 2...       ", L"Pass 3...       "}}},
    {{{L" M-5A: ", L" M-5B: ", L" M-5M: ", L" M-5I: "},
      {L"Pass 1 - A...   ", L"Pass 1 - B...   ", L"Middle Passes...\n", L"Pass 3...       "}},
     {{L" S-5F: ", nullptr, L" S-5M: ", L" S-5I: "},
      {L"Pass 1...           ", nullptr, L"Middle Passes...\n", L"Pass 3...           "}}},
};

typedef int (*ShapeCheck)(uint32_t, uint64_t, uint64_t, uint64_t, uint32_t, SwapMulPlan*);
const ShapeCheck SHAPE_CHECKS[2][2] = {
    {swapmul_multiply_3step_check, swapmul_square_3step_check},
    {swapmul_multiply_5step_check, swapmul_square_5step_check},
};

// What the passes of one driver share: the shape and the planner's buffers.
struct Driver {
    const SwapDiskList* disks;
    uint64_t n, p, d; // d: the shape's block_elements
    uint32_t k, outer, middle, inner, pointwise_levels, T;
    uint32_t* raw;
    uint32_t* work;
    uint32_t* carry;
    uint32_t* transform;
    void* element_scratch;
    const FntProductPlan* plan;
    void* staging;
    uint64_t staging_bytes;
};

// A new pass file holding the forward pass of the operand; the operand's
// file is destroyed when keep is 0.
SwapPointer forward(const Driver* v, SwapPointer operand, uint64_t len, uint32_t keep) {
    SwapPointer file = raidfile_create(swapmul_pass_file_bytes(v->n, v->k), v->disks);
    swapmul_forward_pass(operand, len, v->p, file, v->n, v->k, v->d, v->outer, v->raw, v->work,
                         v->transform, v->staging, v->staging_bytes, v->T);
    if (!keep) raidfile_destroy(&operand);
    return file;
}

// The pointwise pass over 2^K elements at a (and b; a square when b is
// null), the products left in a.
void pointwise(const Driver* v, uint32_t K, SwapPointer a, const SwapPointer* b) {
    if (b)
        swapmul_pointwise_multiply_pass(a, *b, v->n, K, v->pointwise_levels, v->inner, v->work,
                                        v->transform, v->element_scratch, v->plan, v->staging,
                                        v->staging_bytes, v->T);
    else
        swapmul_pointwise_square_pass(a, v->n, K, v->pointwise_levels, v->inner, v->work,
                                      v->transform, v->element_scratch, v->plan, v->staging,
                                      v->staging_bytes, v->T);
}

void middle(const Driver* v, uint32_t direction, SwapPointer row) {
    swapmul_middle_pass(direction, row, v->n, v->k - v->outer, v->d, v->middle, v->work,
                        v->transform, v->staging, v->staging_bytes, v->T);
}

// A row's progress in the middle step: "Block: i / count " and a point per
// pass at level 2 and more, the block status segment at level 1.
void row_start(int32_t level, uint64_t i, uint64_t rows, int64_t* start) {
    if (level == 1) swapmul_print_block_status((int64_t)i, (int64_t)rows);
    if (level >= 2) {
        *start = timer_now();
        console_print(L"Block: ");
        console_print_grouped(i, 0);
        console_print(L" / ");
        console_print_grouped(rows, 0);
        console_print(L" ");
    }
}

void row_step(int32_t level, const wchar_t* mark) {
    if (level >= 2) console_print(mark);
}

void row_end(int32_t level, int64_t start) {
    if (level == 1) status_pop();
    if (level >= 2) {
        console_printf("%g", timer_seconds_since(start));
        console_print(L"\n");
    }
}

// The middle step of five, row by row; A's rows end with the products
// (squares). Rows are handled one at a time, so every transfer of the step
// stays inside one row.
void middle_step(const Driver* v, SwapPointer A, const SwapPointer* B, Progress* progress) {
    const int32_t level = progress->level;
    if (level >= 2) progress->pass_start = 0; // the step's time is printed below
    const int64_t step_start = level >= 2 ? timer_now() : 0;
    const uint32_t K = v->k - v->outer;
    const uint64_t rows = 1ull << v->outer, row_bytes = (4 * v->n + 4) << K;
    for (uint64_t i = 0; i < rows; i++) {
        int64_t start = 0;
        row_start(level, i, rows, &start);
        SwapPointer ra = {A.file, A.offset + i * row_bytes};
        middle(v, 1, ra);
        row_step(level, L".");
        SwapPointer rb{};
        if (B) {
            rb = {B->file, B->offset + i * row_bytes};
            middle(v, 1, rb);
            row_step(level, L".");
        }
        pointwise(v, K, ra, B ? &rb : nullptr);
        row_step(level, L".");
        middle(v, 0, ra);
        row_step(level, B ? L".   \t" : L".    \t");
        row_end(level, start);
    }
    if (level >= 2) {
        console_print(L"Middle Passes...    ");
        console_printf("%g", timer_seconds_since(step_start));
        console_print(L"\n");
    }
}

// The steps of a product, or of a square when b is null.
int convolve(uint32_t steps, const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t la,
             uint32_t keep_a, const SwapPointer* b, uint64_t lb, uint32_t keep_b, SwapPointer* out,
             uint64_t cut, uint64_t p, uint64_t n, uint32_t k, uint64_t S, uint32_t* raw,
             uint32_t* work, uint32_t* carry, uint32_t* transform, void* element_scratch,
             const FntProductPlan* plan, void* staging, uint64_t staging_bytes, uint32_t T,
             int32_t status_level) {
    const bool five = steps == 5, square = b == nullptr;
    SwapMulPlan shape;
    if (SHAPE_CHECKS[five][square](k, n, p, S, T, &shape))
        fatal_assertion(L"Critical Algorithmic Failure: ", L"",
                        five ? L"Buffer is not large enough for 5-pass."
                             : L"Buffer is not large enough for 3-pass.");
    const Driver v = {disks,
                      n,
                      p,
                      shape.block_elements,
                      k,
                      shape.outer_levels,
                      shape.middle_levels,
                      shape.inner_levels,
                      shape.pointwise_levels,
                      T,
                      raw,
                      work,
                      carry,
                      transform,
                      element_scratch,
                      plan,
                      staging,
                      staging_bytes};
    const PassTexts& text = PASS_TEXTS[five][square];
    Progress progress;
    progress_start(&progress, status_level);
    progress_pass(&progress, text.segment[0], text.label[0]);
    SwapPointer A = forward(&v, a, la, keep_a);
    SwapPointer B{};
    if (b) {
        progress_pass(&progress, text.segment[1], text.label[1]);
        B = forward(&v, *b, lb, keep_b);
    }
    progress_pass(&progress, text.segment[2], text.label[2]);
    if (five)
        middle_step(&v, A, b ? &B : nullptr, &progress);
    else
        pointwise(&v, k, A, b ? &B : nullptr);
    if (b) raidfile_destroy(&B);
    progress_pass(&progress, text.segment[3], text.label[3]);
    *out = raidfile_create(4 * (la + lb - cut) + slack, disks);
    int result = swapmul_inverse_pass(out, la + lb, cut, p, &A, n, k, v.d, v.outer, raw, work,
                                      carry, transform, staging, staging_bytes, T);
    raidfile_destroy(&A);
    progress_end(&progress);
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
    return convolve(3, disks, slack, a, la, keep_a, &b, lb, keep_b, out, cut, p, n, k, S, raw, work,
                    carry, transform, pointwise, plan, staging, staging_bytes, T, status_level);
}

int swapmul_square_3step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t l,
                         uint32_t keep_a, SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n,
                         uint32_t k, uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                         uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                         void* staging, uint64_t staging_bytes, uint32_t T, int32_t status_level) {
    return convolve(3, disks, slack, a, l, keep_a, nullptr, l, 1, out, cut, p, n, k, S, raw, work,
                    carry, transform, pointwise, plan, staging, staging_bytes, T, status_level);
}

int swapmul_multiply_5step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t la,
                           uint32_t keep_a, SwapPointer b, uint64_t lb, uint32_t keep_b,
                           SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n, uint32_t k,
                           uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                           uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                           void* staging, uint64_t staging_bytes, uint32_t T,
                           int32_t status_level) {
    return convolve(5, disks, slack, a, la, keep_a, &b, lb, keep_b, out, cut, p, n, k, S, raw, work,
                    carry, transform, pointwise, plan, staging, staging_bytes, T, status_level);
}

int swapmul_square_5step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t l,
                         uint32_t keep_a, SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n,
                         uint32_t k, uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                         uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                         void* staging, uint64_t staging_bytes, uint32_t T, int32_t status_level) {
    return convolve(5, disks, slack, a, l, keep_a, nullptr, l, 1, out, cut, p, n, k, S, raw, work,
                    carry, transform, pointwise, plan, staging, staging_bytes, T, status_level);
}
