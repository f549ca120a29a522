// Five-step convolution: the k levels split as outer + middle + inner. The
// forward pass does the outer levels of each operand; then, row by row of
// the 2^outer x 2^(k-outer) matrix, the forward middle pass on each
// operand's row, the pointwise pass on the row's sub-rows and the inverse
// middle pass; the inverse pass ends it. Rows are handled one at a time, so
// every transfer of the middle step stays inside one row.
#include "multiply/swap/swapmul_plan.h"

namespace {

// Runs a convolution whose middle part goes row by row through the pass files. five_step gets the
// level split from the shape check, sends the operands through swapmul_driver_forward, lets
// middle_step turn A's rows into product rows and hands A to swapmul_driver_inverse. Within a row
// the order is fixed: forward middle pass, pointwise pass, inverse middle pass; the final inverse
// pass needs all rows finished. A null b selects the square throughout. Progress goes through the
// SwapMulProgress functions shared with the three-step code, with a line or status segment per row
// added here.
[[noreturn]] void five_step_refused() {
    fatal_assertion(L"Critical Algorithmic Failure: ", L"",
                    L"Buffer is not large enough for 5-pass.");
}

// The row's progress: "Block: i / count " at level 2 and more, the block
// status segment at level 1.
void row_start(int32_t level, uint64_t i, uint64_t rows, int64_t* start) {
    // At level 1 row_end pops this block status again, so every row_start needs its row_end, or
    // the next status_pop would hit the wrong segment.
    if (level == 1) swapmul_print_block_status((int64_t)i, (int64_t)rows);
    if (level >= 2) {
        *start = timer_now();
        // The count starts at 0, so the last of 4 rows is shown as 3 / 4.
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

// What the passes of the middle step share. K is the number of levels within one row, that is k
// less the outer ones. middle, pointwise and inner are level counts; the buffer that the entry
// points call pointwise is element_scratch here.
struct MiddleBuffers {
    uint64_t n, d;
    uint32_t K, middle, pointwise, inner, T;
    uint32_t* work;
    uint32_t* transform;
    void* element_scratch;
    const FntProductPlan* plan;
    void* staging;
    uint64_t staging_bytes;
};

// direction is 1 for the forward pass and 0 for the inverse. The pass is given K rather than k,
// which limits it to the 2^K elements of the row, and it works in place.
void middle(const MiddleBuffers* m, uint32_t direction, SwapPointer row) {
    swapmul_middle_pass(direction, row, m->n, m->K, m->d, m->middle, m->work, m->transform,
                        m->staging, m->staging_bytes, m->T);
}

// The middle step over all rows; A's rows end with the products (squares).
void middle_step(const MiddleBuffers* m, SwapPointer A, const SwapPointer* B, uint32_t outer,
                 int32_t level, SwapMulProgress* progress) {
    const wchar_t* segment = B ? L" M-5M: " : L" S-5M: ";
    swapmul_progress_pass(progress, segment, L"Middle Passes...\n");
    // end_pass prints nothing for a zero start, so the next swapmul_progress_pass does not report
    // this step a second time.
    if (level >= 2) progress->pass_start = 0; // the step's time is printed below
    const int64_t step_start = level >= 2 ? timer_now() : 0;
    // An element takes n + 1 words. With n = 10, k = 5 and outer = 2 there are 4 rows of 2^3
    // elements, each row 44 * 8 = 352 bytes, so row 1 starts at byte 352 and the file holds 1408
    // bytes of elements.
    const uint64_t rows = 1ull << outer, row_bytes = (4 * m->n + 4) << m->K;
    for (uint64_t i = 0; i < rows; i++) {
        int64_t start = 0;
        row_start(level, i, rows, &start);
        // ra and rb are positions inside the pass files, not files of their own, so they must not
        // be destroyed here.
        SwapPointer ra = {A.file, A.offset + i * row_bytes};
        middle(m, 1, ra);
        row_step(level, L".");
        if (B) {
            SwapPointer rb = {B->file, B->offset + i * row_bytes};
            middle(m, 1, rb);
            row_step(level, L".");
            // Both rows must have had their forward middle pass by now. The products replace ra,
            // and rb is not needed again, which is why only A's row gets the inverse middle pass.
            swapmul_pointwise_multiply_pass(ra, rb, m->n, m->K, m->pointwise, m->inner, m->work,
                                            m->transform, m->element_scratch, m->plan, m->staging,
                                            m->staging_bytes, m->T);
        } else {
            swapmul_pointwise_square_pass(ra, m->n, m->K, m->pointwise, m->inner, m->work,
                                          m->transform, m->element_scratch, m->plan, m->staging,
                                          m->staging_bytes, m->T);
        }
        row_step(level, L".");
        middle(m, 0, ra);
        // The padding lines up the times: a product has 4 points and 3 spaces, a square 3 points
        // and 4 spaces, 7 characters before the tab in both.
        row_step(level, B ? L".   \t" : L".    \t");
        row_end(level, start);
    }
    if (level >= 2) {
        console_print(L"Middle Passes...    ");
        console_printf("%g", timer_seconds_since(step_start));
        console_print(L"\n");
    }
}

// The five steps of a product, or of a square when b is null.
int five_step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t la,
              uint32_t keep_a, const SwapPointer* b, uint64_t lb, uint32_t keep_b, SwapPointer* out,
              uint64_t cut, uint64_t p, uint64_t n, uint32_t k, uint64_t S, uint32_t* raw,
              uint32_t* work, uint32_t* carry, uint32_t* transform, void* pointwise,
              const FntProductPlan* plan, void* staging, uint64_t staging_bytes, uint32_t T,
              int32_t status_level) {
    SwapMulPlan shape;
    // The check also fills shape, so nothing may be read from it before this call.
    int refused = b ? swapmul_multiply_5step_check(k, n, p, S, T, &shape)
                    : swapmul_square_5step_check(k, n, p, S, T, &shape);
    if (refused) five_step_refused();
    const uint64_t d = shape.block_elements;
    const uint32_t outer = shape.outer_levels;
    const SwapMulDriver v = {disks, n,    p,     d,         k,       outer,        T,
                             raw,   work, carry, transform, staging, staging_bytes};
    // Filled by position, so the order must follow MiddleBuffers. The level counts share one type,
    // and swapping two of them would still compile.
    const MiddleBuffers m = {n,
                             d,
                             k - outer,
                             shape.middle_levels,
                             shape.pointwise_levels,
                             shape.inner_levels,
                             T,
                             work,
                             transform,
                             pointwise,
                             plan,
                             staging,
                             staging_bytes};
    SwapMulProgress progress;
    swapmul_progress_start(&progress, status_level);
    swapmul_progress_pass(&progress, b ? L" M-5A: " : L" S-5F: ",
                          b ? L"Pass 1 - A...   " : L"Pass 1...           ");
    // With keep_a 0 the file of a no longer exists after this, so b must not lie in it.
    SwapPointer A = swapmul_driver_forward(&v, a, la, keep_a);
    // Stays empty for a square; each later use of B is guarded by b.
    SwapPointer B{};
    if (b) {
        swapmul_progress_pass(&progress, L" M-5B: ", L"Pass 1 - B...   ");
        B = swapmul_driver_forward(&v, *b, lb, keep_b);
    }
    middle_step(&m, A, b ? &B : nullptr, outer, status_level, &progress);
    // B has to last through the middle step, which reads a row of it in each round. It goes before
    // the product file is created, so that the two do not take up disk space together.
    if (b) raidfile_destroy(&B);
    swapmul_progress_pass(&progress, b ? L" M-5I: " : L" S-5I: ",
                          b ? L"Pass 3...       " : L"Pass 3...           ");
    // la + lb is the full length for a square too, since both are l then: l = 1000 and cut = 600
    // leave 1400 words.
    int result = swapmul_driver_inverse(&v, out, la + lb, cut, slack, &A);
    swapmul_progress_end(&progress);
    return result;
}

} // namespace

int swapmul_multiply_5step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t la,
                           uint32_t keep_a, SwapPointer b, uint64_t lb, uint32_t keep_b,
                           SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n, uint32_t k,
                           uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                           uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                           void* staging, uint64_t staging_bytes, uint32_t T,
                           int32_t status_level) {
    // Passing the address of b is what tells five_step that this is a product.
    return five_step(disks, slack, a, la, keep_a, &b, lb, keep_b, out, cut, p, n, k, S, raw, work,
                     carry, transform, pointwise, plan, staging, staging_bytes, T, status_level);
}

int swapmul_square_5step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t l,
                         uint32_t keep_a, SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n,
                         uint32_t k, uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                         uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                         void* staging, uint64_t staging_bytes, uint32_t T, int32_t status_level) {
    // The second l is needed although b is null, because five_step adds la and lb to get the
    // product's length. The 1 for keep_b is not read.
    return five_step(disks, slack, a, l, keep_a, nullptr, l, 1, out, cut, p, n, k, S, raw, work,
                     carry, transform, pointwise, plan, staging, staging_bytes, T, status_level);
}
