// Residency of mantissas. Basic Swap copies are not made in this build (no
// product routes to swap), so every non-zero mantissa holds its words in RAM
// and a swap copy never exists; these routines keep the interface that the
// checked products and the Newton iterations call.
#include "bignum/bignum.h"

void mantissa_make_resident(Heap* heap, Mantissa* m, uint32_t flag) {
    if (m->length == 0) return;
    if (m->words == nullptr)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"Big-number Core",
                        L"A number held only in swap met a build without Basic Swap.");
    if (flag == 0) mantissa_drop_swap(m);
}

void mantissa_drop_swap(Mantissa* m) { m->swap_store = nullptr; }

void mantissa_move_to_swap(Heap* heap, Mantissa* m, const SwapDiskList* disks) {
    (void)heap;
    (void)m;
    (void)disks;
    // Without Basic Swap the words simply stay in RAM.
}

void bigfloat_move_to_swap(BigFloat* x) { (void)x; }
