// Out-of-core products of Advanced Swap numbers: the reduced-memory route,
// the plan shapes, the passes that stream a Hybrid NTT product through swap
// files, the three-step and five-step drivers and their planners.
//
// An out-of-core product views the 2^k transform elements (n + 1 words each)
// as a matrix of 2^s rows by 2^(k-s) columns, stored row-major in a pass file:
//
//   forward pass   operand pieces -> elements, s levels down every column
//   [middle pass]  five steps: l more levels down the columns of each row
//   pointwise pass the rest of each row's transform, element products,
//                  the first inverse levels of each row
//   [middle pass]  the inverse of the middle levels
//   inverse pass   the inverse of the s column levels, scaling by 2^-k,
//                  the check and the recombination into the product file
//
// Column c of a length-2^L step gets twiddle offset c * 128n / 2^L, exactly
// the decomposition of the in-memory blocked transform, so the elements after
// the last pass are 2^k times the coefficients in natural order.
#pragma once

#include <cstdint>

#include "multiply/hntt/hntt.h"
#include "multiply/swap/swapmul.h"
#include "swap/swap.h"

struct SwapDiskList;

// ---------------------------------------------------------------------------
// Plan shapes (swapmul_shape.cpp): pure integer functions
// ---------------------------------------------------------------------------

struct SwapMulPlan {
    uint32_t steps;            // 3 or 5
    uint32_t outer_levels;     // forward and inverse pass
    uint32_t middle_levels;    // five steps only
    uint32_t inner_levels;     // pointwise pass, around the element products
    uint32_t pointwise_levels; // the pointwise pass holds 2^this elements
    uint32_t usable;           // 1 when the figures come from a usable shape
    uint64_t block_elements;   // capacity of the Work buffer in elements
    uint64_t buffer_bytes;     // pool bytes besides the element scratch
    uint64_t sequential_io_bytes;
};

// 0 and the figures of the one-level (three-step) or two-level (five-step)
// shape for a requested block of S elements, or 1 when it is not usable.
int swapmul_multiply_3step_check(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                                 SwapMulPlan* plan);
int swapmul_square_3step_check(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                               SwapMulPlan* plan);
int swapmul_multiply_5step_check(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                                 SwapMulPlan* plan);
int swapmul_square_5step_check(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                               SwapMulPlan* plan);
// Three steps when the one-level reads reach io_target_bytes, else five
// steps; 0 when the returned figures can be used, 1 when not.
int swapmul_multiply_plan_solve(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                                uint64_t io_target_bytes, SwapMulPlan* plan);
int swapmul_square_plan_solve(uint32_t k, uint64_t n, uint64_t p, uint64_t S, uint32_t T,
                              uint64_t io_target_bytes, SwapMulPlan* plan);
// Bytes of a pass file of 2^k elements of n + 1 words, with a margin.
uint64_t swapmul_pass_file_bytes(uint64_t n, uint32_t k);

// ---------------------------------------------------------------------------
// Passes (swapmul_forward.cpp, swapmul_pointwise.cpp, swapmul_inverse.cpp,
// swapmul_carry.cpp, swapmul_middle.cpp). Every buffer is the driver's; a
// pass allocates nothing. At most one background I/O thread runs beside the
// arithmetic, started just before it and joined right after it: the buffer
// halves change hands only at the joins.
// ---------------------------------------------------------------------------

// count chunks of chunk_bytes between memory (back to back) and the file
// (stride bytes apart from offset); empty chunks are skipped.
struct SwapMulChunks {
    RaidFile* file;
    uint64_t offset;
    uint32_t* buffer;
    uint64_t chunk_bytes;
    uint64_t stride;
    uint64_t count;
    void* staging;
    uint64_t staging_bytes;
};
void swapmul_chunks_read(const SwapMulChunks* chunks);
void swapmul_chunks_write(const SwapMulChunks* chunks);

// The column blocks of a pass over the 2^levels x 2^(K - levels) matrix of
// 2^K elements: blocks of whole columns, each as large as half of a work
// area of min(2^K, d) elements holds; the last block may be narrower.
struct SwapMulColumns {
    uint64_t columns;      // 2^(K - levels)
    uint64_t rows;         // 2^levels
    uint64_t half;         // elements of a block: floor(min(2^K, d) / 2^(levels + 1)) 2^levels
    uint64_t width;        // columns of a block: half / rows
    uint64_t last;         // index of the last block, ceil(columns / width) - 1
    uint64_t twiddle_step; // 128n / 2^K: column c gets twiddle offset c twiddle_step
};

inline SwapMulColumns swapmul_columns(uint64_t n, uint32_t K, uint32_t levels, uint64_t d) {
    SwapMulColumns c;
    c.columns = 1ull << (K - levels);
    c.rows = 1ull << levels;
    const uint64_t cap = d < (1ull << K) ? d : (1ull << K);
    c.half = (cap >> (levels + 1)) << levels;
    c.width = c.half >> levels;
    c.last = (c.columns + c.width - 1) / c.width - 1;
    c.twiddle_step = (32 * n) >> (K - 2);
    return c;
}

// Columns of block b.
inline uint64_t swapmul_columns_in(const SwapMulColumns* c, uint64_t b) {
    return b < c->last ? c->width : c->columns - c->last * c->width;
}

// The schedule of every pass: blocks 0 .. last (last >= 1) alternate between
// two buffer halves, and block b is computed on this thread while one I/O
// thread writes block b - 1 back and then reads block b + 1 into the half
// that b - 1 leaves (the write ends before the read starts):
//
//   I/O thread     read 1  | write 0, read 2 | ... | write last-1 |
//   this thread    block 0 | block 1         | ... | block last   | write last
//
// read(b) and write(b) move block b, compute(b) is nonzero when block b
// failed its check: the stream then stops after that block's join and
// returns 1, with no block after it written.
template <class Read, class Write> struct SwapMulStreamIo {
    const Read* read;
    const Write* write;
    uint64_t write_block, read_block;
    bool writes, reads;
};

template <class Read, class Write> uint32_t swapmul_stream_io_thread(void* args) {
    const SwapMulStreamIo<Read, Write>* io = (const SwapMulStreamIo<Read, Write>*)args;
    if (io->writes) (*io->write)(io->write_block);
    if (io->reads) (*io->read)(io->read_block);
    return 0;
}

template <class Read, class Write, class Compute>
int swapmul_stream_blocks(uint64_t last, const Read& read, const Write& write,
                          const Compute& compute) {
    read(0);
    ThreadSlot slot;
    for (uint64_t b = 0; b <= last; b++) {
        const SwapMulStreamIo<Read, Write> io = {&read, &write, b - 1, b + 1, b > 0, b < last};
        thread_start(&slot, swapmul_stream_io_thread<Read, Write>, (void*)&io);
        const int failed = compute(b);
        thread_join(&slot);
        if (failed) return 1;
    }
    write(last);
    return 0;
}

// Consecutive p-word pieces of src (src_words words) into count elements of
// n + 1 words at stride words, zero-extended; elements past the source zero.
uint32_t* swapmul_words_to_elements(uint32_t* dst, uint64_t n, uint64_t stride, uint64_t count,
                                    const uint32_t* src, uint64_t src_words, uint64_t p);

// The operand (len words) cut into p-word pieces, 2^k elements after s
// forward levels down the columns of the 2^s x 2^(k-s) matrix, into the pass
// file at dst. Work halves of floor(min(2^k, d) / 2^(s+1)) 2^s elements.
// raw: 2 B p words, work: 2 B (n + 1) words, scratch: (2n + 2) 2^t words.
void swapmul_forward_pass(SwapPointer src, uint64_t len, uint64_t p, SwapPointer dst, uint64_t n,
                          uint32_t k, uint64_t d, uint32_t s, uint32_t* raw, uint32_t* work,
                          uint32_t* scratch, void* staging, uint64_t staging_bytes, uint32_t t);

// Rows of 2^e elements of a region of 2^k elements: the last e forward
// levels of each row, element products (squares), the first e inverse levels,
// written back over a (blocks of 2^(min(k, D) - 2) elements, square - 1).
void swapmul_pointwise_multiply_pass(SwapPointer a, SwapPointer b, uint64_t n, uint32_t k,
                                     uint32_t D, uint32_t e, uint32_t* work, uint32_t* scratch,
                                     void* element_scratch, const FntProductPlan* plan,
                                     void* staging, uint64_t staging_bytes, uint32_t t);
void swapmul_pointwise_square_pass(SwapPointer a, uint64_t n, uint32_t k, uint32_t D, uint32_t e,
                                   uint32_t* work, uint32_t* scratch, void* element_scratch,
                                   const FntProductPlan* plan, void* staging,
                                   uint64_t staging_bytes, uint32_t t);

// One row of 2^K elements: l more levels down its columns, forward
// (direction 1) or their inverse (direction 0), in place.
void swapmul_middle_pass(uint32_t direction, SwapPointer row, uint64_t n, uint32_t K, uint64_t d,
                         uint32_t l, uint32_t* work, uint32_t* scratch, void* staging,
                         uint64_t staging_bytes, uint32_t t);
// Pushes "( index / count )" as one segment of the status line.
void swapmul_print_block_status(int64_t index, int64_t count);

struct RecombineContext {
    SwapPointer product;
    uint64_t L;
    uint64_t cut;
    uint64_t P;
    uint32_t k;
    uint64_t n;
};

// The inverse of the a outer levels of the 2^a x 2^(k-a) matrix in the pass
// file, scaling, the check and the recombination of the product words
// [cut, L) into product. 0, or 1 when an element failed its check.
int swapmul_inverse_pass(const SwapPointer* product, uint64_t L, uint64_t cut, uint64_t P,
                         const SwapPointer* input, uint64_t n, uint32_t k, uint64_t W, uint32_t a,
                         uint32_t* raw, uint32_t* work, uint32_t* carry, uint32_t* scratch,
                         void* staging, uint64_t staging_bytes, uint32_t f);
// Element i scaled by 2^-k, checked (1 when word n-1 or n is set) and added:
// P words to dst, the overlap n - P words kept in the row's accumulator.
int swapmul_recombine_element(const RecombineContext* context, uint32_t* dst,
                              const uint32_t* element, uint32_t* accumulator, uint64_t i,
                              uint32_t* work);
// The runs of one output half into the stored window [cut, L) of the product.
void swapmul_write_rows(const SwapPointer* product, uint64_t run0_byte, uint64_t end_byte,
                        uint64_t start_byte, const uint32_t* source, uint64_t run_bytes,
                        uint64_t run_stride, uint64_t rows, void* staging, uint64_t staging_bytes);
// Accumulator i - 1 added at the first words of row i, carries rippled.
void swapmul_add_row_carries(const RecombineContext* context, const uint32_t* carry, uint32_t a,
                             uint32_t* scratch, uint64_t scratch_words, void* staging,
                             uint64_t staging_bytes);
// v source words added at the stored word x (u stored words from x to the
// end), the carry rippled through at most u words, w scratch words at a time.
void swapmul_add_words_ripple(const SwapPointer* at, uint64_t u, const uint32_t* source, uint64_t v,
                              uint32_t* scratch, uint64_t w, void* staging, uint64_t staging_bytes);

// ---------------------------------------------------------------------------
// Drivers (swapmul_driver.cpp, one body for three and five steps): the pass
// files, the order of the passes and the progress report. The shape is
// derived from the block S with the check functions; the buffers belong to
// the planner. The product
// file (4 (la + lb - cut) + slack bytes) is stored through out at once.
// Returns 0, or 1 when an element failed its check.
// ---------------------------------------------------------------------------

constexpr uint64_t SWAPMUL_PRODUCT_SLACK_BYTES = 8;

int swapmul_multiply_3step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t la,
                           uint32_t keep_a, SwapPointer b, uint64_t lb, uint32_t keep_b,
                           SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n, uint32_t k,
                           uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                           uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                           void* staging, uint64_t staging_bytes, uint32_t T, int32_t status_level);
int swapmul_square_3step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t l,
                         uint32_t keep_a, SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n,
                         uint32_t k, uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                         uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                         void* staging, uint64_t staging_bytes, uint32_t T, int32_t status_level);
int swapmul_multiply_5step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t la,
                           uint32_t keep_a, SwapPointer b, uint64_t lb, uint32_t keep_b,
                           SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n, uint32_t k,
                           uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                           uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                           void* staging, uint64_t staging_bytes, uint32_t T, int32_t status_level);
int swapmul_square_5step(const SwapDiskList* disks, uint64_t slack, SwapPointer a, uint64_t l,
                         uint32_t keep_a, SwapPointer* out, uint64_t cut, uint64_t p, uint64_t n,
                         uint32_t k, uint64_t S, uint32_t* raw, uint32_t* work, uint32_t* carry,
                         uint32_t* transform, void* pointwise, const FntProductPlan* plan,
                         void* staging, uint64_t staging_bytes, uint32_t T, int32_t status_level);

// ---------------------------------------------------------------------------
// Planners (swapmul_planner.cpp): the largest block whose shape fits the
// free memory of heap, widened into the spare memory, its five buffers, the
// driver. 0 when the product passed its check, -1 when it failed. The
// product's RaidFile is stored through out; operands are kept.
// ---------------------------------------------------------------------------

// Element-square scratch of 2^t concurrent element squares.
uint64_t swapmul_square_scratch_bytes(uint64_t n, uint32_t t);

// The plan a planner would run for heap bytes M (no allocation): the
// transform parameters, the scratch F and the standing plan.
struct SwapMulPlanChoice {
    uint32_t k;
    uint32_t m;
    uint64_t n;
    uint64_t p;
    uint64_t scratch_bytes;
    SwapMulPlan plan;
};
void swapmul_multiply_plan_choose(uint64_t la, uint64_t lb, uint64_t free_bytes,
                                  uint64_t io_target_bytes, uint32_t T, SwapMulPlanChoice* choice);
void swapmul_square_plan_choose(uint64_t l, uint64_t free_bytes, uint64_t io_target_bytes,
                                uint32_t T, SwapMulPlanChoice* choice);

[[nodiscard]] int64_t swapmul_multiply_plan(Heap* heap, const SwapDiskList* disks,
                                            uint64_t min_io_bytes, SwapPointer a, uint64_t la,
                                            SwapPointer b, uint64_t lb, SwapPointer* out,
                                            uint64_t cut, const FftTwiddleTables* twiddles,
                                            void* staging, uint64_t staging_bytes,
                                            uint32_t thread_levels, int32_t status_level);
[[nodiscard]] int64_t swapmul_square_plan(Heap* heap, const SwapDiskList* disks,
                                          uint64_t min_io_bytes, SwapPointer a, uint64_t l,
                                          SwapPointer* out, uint64_t cut,
                                          const FftTwiddleTables* twiddles, void* staging,
                                          uint64_t staging_bytes, uint32_t thread_levels,
                                          int32_t status_level);

// ---------------------------------------------------------------------------
// Reduced-memory route (swapmul_reduced.cpp): the product in one area of
// 5T/4 words (T = (n + 1) 2^k, (k, m) chosen for twice the longer operand);
// the square with a word buffer of len + 16 words, recombined inside its
// transform when the kept square is longer. 0 with the kept words written
// and *out_len set, or -1 when the check failed (the product route still
// writes its words; the square route writes nothing).
// ---------------------------------------------------------------------------

[[nodiscard]] int64_t swapmul_multiply_reduced_memory(Heap* heap, SwapPointer* a, uint64_t la,
                                                      SwapPointer* b, uint64_t lb, SwapPointer out,
                                                      uint64_t* out_len, uint64_t cut,
                                                      const FftTwiddleTables* twiddles,
                                                      void* staging, uint64_t staging_bytes,
                                                      uint32_t thread_levels);
[[nodiscard]] int64_t swapmul_square_reduced_memory(Heap* heap, SwapPointer* a, uint64_t len,
                                                    SwapPointer out, uint64_t* out_len,
                                                    uint64_t cut, const FftTwiddleTables* twiddles,
                                                    void* staging, uint64_t staging_bytes,
                                                    uint32_t thread_levels);
// count words from words set to zero; nothing for count <= 0.
void swapmul_zero_words(uint32_t* words, intptr_t count);
