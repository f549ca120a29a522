// The in-place transforms of a buffer already in element form: the one-block
// forms of the blocked, threaded transforms (no first pass reading an
// operand, no scaling or recombination afterwards).
#include "multiply/hntt/fnt_internal.h"

void hntt_forward_in_place(uint32_t* x, uint64_t n, uint64_t s, uint32_t c, uint32_t* scratch,
                           uint32_t t) {
    hntt_forward_transform(x, n, s, c, scratch, 1, t);
}

void hntt_forward_in_place_serial(uint32_t* x, uint64_t n, uint64_t s, uint32_t c,
                                  uint32_t* scratch) {
    hntt_forward_unit(x, n, s, c, scratch, 1);
}

void hntt_inverse_in_place(uint32_t* x, uint64_t n, uint64_t s, uint32_t c, uint32_t* scratch,
                           uint32_t t) {
    hntt_inverse_transform(x, n, s, c, scratch, 1, t);
}

void hntt_inverse_in_place_serial(uint32_t* x, uint64_t n, uint64_t s, uint32_t c,
                                  uint32_t* scratch) {
    hntt_inverse_unit(x, n, s, c, scratch, 1);
}
