// Basic Swap residency of mantissas: the words move between RAM and the
// mantissa's own swap store while the number record stays in RAM.
//
//   zero        length 0
//   RAM only    words, no store
//   swap only   words null, capacity 0, a store (offset 0 for every store made here)
//   both        words and a store holding the same words
//
// A store, once made, is taken to be current: code that changes RAM words in
// place drops it first (make_resident with flag 0).
#include "bignum/bignum.h"
#include "runtime/run_state.h"
#include "swap/swap.h"

void mantissa_make_resident(Heap* heap, Mantissa* m, uint32_t flag) {
    if (m->length == 0 || m->length == MANTISSA_RELEASED) return;
    if (m->words == nullptr) {
        if (m->swap_store == nullptr)
            fatal_assertion(L"Critical Algorithmic Failure: ", L"Big-number Core",
                            L"A number has neither words nor a swap copy.");
        m->words = heap_alloc_words(heap, m->length + 2);
        m->capacity = m->length + 2;
        swapio_store_read({m->swap_store, m->swap_offset}, m->words, 4 * m->length);
    }
    if (flag == 0) mantissa_drop_swap(m);
}

void mantissa_drop_swap(Mantissa* m) {
    if (m->swap_store == nullptr) return;
    swap_store_destroy(m->swap_store);
    m->swap_store = nullptr;
    m->swap_offset = 0;
}

void swapnum_free_ram_words(Mantissa* m) {
    if (m->words == nullptr) return;
    if (m->words != (uint32_t*)HEAP_EMPTY_BLOCK) heap_free(m->words);
    m->words = nullptr;
    m->capacity = 0;
}

void mantissa_move_to_swap(Heap* heap, Mantissa* m, const SwapDiskList* disks) {
    if (m->length == 0 || m->length == MANTISSA_RELEASED) return;
    if (m->swap_store == nullptr) {
        SwapStore* s = (SwapStore*)heap_alloc(heap, sizeof(SwapStore), 8);
        swapio_store_init(heap, s, 4 * m->length, disks);
        m->swap_store = s;
        m->swap_offset = 0;
        swapio_store_write({s, 0}, m->words, 4 * m->length);
    }
    swapnum_free_ram_words(m);
}

void bigfloat_move_to_swap(BigFloat* x) {
    if (x) mantissa_move_to_swap(nullptr, &x->mantissa, run_swap_disks);
}
