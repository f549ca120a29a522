// Forward pass: the operand, cut into p-word pieces, becomes the 2^k elements
// of a pass file after s forward levels. The elements form 2^s rows of
// N2 = 2^(k-s) columns, element (r, c) = piece r N2 + c, and the pass streams
// blocks of w columns: block b's row groups (w p words each, N2 p words
// apart in the operand) into a raw half, spread into a work half, s levels
// down each column with twiddle offset c 128n / 2^k, then its row chunks out,
// the next block moving while this one is computed (swapmul_stream_blocks).
#include <cstring>

#include "multiply/swap/swapmul_plan.h"

namespace {

// Reads of one block of an operand: R row groups r, at operand byte
// block_start + r * row_stride, each group_bytes long (short or absent past
// the operand's end, the rest of the destination zeroed).
struct OperandGroups {
    RaidFile* file;
    uint64_t operand_offset;
    uint64_t block_start;
    uint64_t operand_bytes;
    uint32_t* destination;
    uint64_t group_bytes;
    uint64_t row_stride;
    uint64_t groups;
    void* staging;
    uint64_t staging_bytes;
};

void read_groups(const OperandGroups* g) {
    uint8_t* dst = (uint8_t*)g->destination;
    uint64_t end = 0;
    for (uint64_t r = 0; r < g->groups; r++) {
        uint64_t start = g->block_start + r * g->row_stride;
        if (start >= g->operand_bytes) break;
        uint64_t rest = g->operand_bytes - start;
        uint64_t bytes = g->group_bytes < rest ? g->group_bytes : rest;
        raidfile_read(g->file, g->operand_offset + start, dst + r * g->group_bytes, bytes,
                      g->staging, g->staging_bytes);
        end = r * g->group_bytes + bytes;
    }
    std::memset(dst + end, 0, g->groups * g->group_bytes - end);
}

void transfer_chunks(const SwapMulChunks* a, bool write) {
    for (uint64_t r = 0; r < a->count; r++) {
        if (a->chunk_bytes == 0) continue;
        uint8_t* mem = (uint8_t*)a->buffer + r * a->chunk_bytes;
        uint64_t at = a->offset + r * a->stride;
        if (write)
            raidfile_write(a->file, at, mem, a->chunk_bytes, a->staging, a->staging_bytes);
        else
            raidfile_read(a->file, at, mem, a->chunk_bytes, a->staging, a->staging_bytes);
    }
}

} // namespace

void swapmul_chunks_read(const SwapMulChunks* chunks) {
    transfer_chunks(chunks, false);
}

void swapmul_chunks_write(const SwapMulChunks* chunks) {
    transfer_chunks(chunks, true);
}

uint32_t* swapmul_words_to_elements(uint32_t* dst, uint64_t n, uint64_t stride, uint64_t count,
                                    const uint32_t* src, uint64_t src_words, uint64_t p) {
    uint64_t q = (src_words + p - 1) / p;
    if (q == 0) q = 1;
    for (uint64_t i = 0; i < q; i++) {
        uint32_t* e = dst + i * stride;
        uint64_t have = src_words > i * p ? src_words - i * p : 0;
        uint64_t take = have < p ? have : p;
        std::memcpy(e, src + i * p, 4 * take);
        std::memset(e + take, 0, 4 * (n + 1 - take));
    }
    if (count > q) std::memset(dst + q * stride, 0, 4 * (count - q) * stride);
    return dst;
}

void swapmul_forward_pass(SwapPointer src, uint64_t len, uint64_t p, SwapPointer dst, uint64_t n,
                          uint32_t k, uint64_t d, uint32_t s, uint32_t* raw, uint32_t* work,
                          uint32_t* scratch, void* staging, uint64_t staging_bytes, uint32_t t) {
    const SwapMulColumns c = swapmul_columns(n, k, s, d);
    const uint64_t N2 = c.columns, R = c.rows, B = c.half, w = c.width, g = c.twiddle_step;
    const uint64_t e = n + 1;
    uint32_t* raw_half[2] = {raw, raw + B * p};
    uint32_t* work_half[2] = {work, work + B * e};
    auto read = [&](uint64_t b) {
        const OperandGroups groups = {src.file,        src.offset,
                                      b * w * p * 4,   len * 4,
                                      raw_half[b % 2], swapmul_columns_in(&c, b) * p * 4,
                                      N2 * p * 4,      R,
                                      staging,         staging_bytes};
        read_groups(&groups);
    };
    auto write = [&](uint64_t b) {
        const SwapMulChunks rows = {dst.file,         dst.offset + b * w * e * 4,
                                    work_half[b % 2], swapmul_columns_in(&c, b) * e * 4,
                                    N2 * e * 4,       R,
                                    staging,          staging_bytes};
        swapmul_chunks_write(&rows);
    };
    auto compute = [&](uint64_t b) {
        uint64_t wb = swapmul_columns_in(&c, b);
        swapmul_words_to_elements(work_half[b % 2], n, e, B, raw_half[b % 2], wb * p * R, p);
        hntt_forward_block_mt(work_half[b % 2], n, e, wb * e, s, b * w * g, g, wb, scratch, t);
        return 0;
    };
    (void)swapmul_stream_blocks(c.last, read, write, compute);
}
