// Forward pass: the operand, cut into p-word pieces, becomes the 2^k elements
// of a pass file after s forward levels. The elements form 2^s rows of
// N2 = 2^(k-s) columns, element (r, c) = piece r N2 + c, and the pass streams
// blocks of w columns: block b's row groups (w p words each, N2 p words
// apart in the operand) into a raw half, spread into a work half, s levels
// down each column with twiddle offset c 128n / 2^k, then its row chunks out.
//
//   I/O thread     read b+1 | write b-1, read b+2 | ...
//   this thread    block b  | block b+1           | ...
#include <cstring>

#include "multiply/swap/swapmul_plan.h"

namespace {

void read_groups(const ForwardReadArgs* g, void* staging, uint64_t staging_bytes) {
    uint8_t* dst = (uint8_t*)g->destination;
    uint64_t end = 0;
    for (uint64_t r = 0; r < g->groups; r++) {
        uint64_t start = g->block_start + r * g->row_stride;
        if (start >= g->operand_bytes) break;
        uint64_t rest = g->operand_bytes - start;
        uint64_t bytes = g->group_bytes < rest ? g->group_bytes : rest;
        raidfile_read(g->file, g->operand_offset + start, dst + r * g->group_bytes, bytes, staging,
                      staging_bytes);
        end = r * g->group_bytes + bytes;
    }
    std::memset(dst + end, 0, g->groups * g->group_bytes - end);
}

void transfer_rows(const RowsReadArgs* a, bool write) {
    for (uint64_t r = 0; r < a->rows; r++) {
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

uint32_t swapmul_forward_read_thread(void* args) {
    const ForwardReadArgs* g = (const ForwardReadArgs*)args;
    read_groups(g, g->staging, g->staging_bytes);
    return 0;
}

uint32_t swapmul_forward_write_thread(void* args) {
    transfer_rows((const RowsReadArgs*)args, true);
    return 0;
}

uint32_t swapmul_read_rows_thread(void* args) {
    transfer_rows((const RowsReadArgs*)args, false);
    return 0;
}

uint32_t swapmul_forward_write_read_thread(void* args) {
    const ForwardWriteReadArgs* a = (const ForwardWriteReadArgs*)args;
    RowsReadArgs w = {a->file,   a->offset, a->source,  a->chunk_bytes,
                      a->stride, a->chunks, a->staging, a->staging_bytes};
    transfer_rows(&w, true);
    read_groups(&a->read, a->staging, a->staging_bytes);
    return 0;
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
    const uint64_t N2 = 1ull << (k - s), R = 1ull << s, e = n + 1;
    const uint64_t cap = d < (1ull << k) ? d : (1ull << k);
    const uint64_t B = (cap >> (s + 1)) << s;
    const uint64_t w = B >> s;
    const uint64_t last = (N2 + w - 1) / w - 1;
    const uint64_t g = (32 * n) >> (k - 2);
    uint32_t* raw_half[2] = {raw, raw + B * p};
    uint32_t* work_half[2] = {work, work + B * e};
    auto width = [&](uint64_t b) { return b < last ? w : N2 - last * w; };
    auto read_args = [&](uint64_t b) {
        return ForwardReadArgs{src.file,        src.offset,       b * w * p * 4, len * 4,
                               raw_half[b % 2], width(b) * p * 4, N2 * p * 4,    R,
                               staging,         staging_bytes};
    };
    auto write_args = [&](uint64_t b) {
        return RowsReadArgs{dst.file,         dst.offset + b * w * e * 4,
                            work_half[b % 2], width(b) * e * 4,
                            N2 * e * 4,       R,
                            staging,          staging_bytes};
    };
    auto compute = [&](uint64_t b) {
        uint64_t wb = width(b);
        swapmul_words_to_elements(work_half[b % 2], n, e, B, raw_half[b % 2], wb * p * R, p);
        hntt_forward_block_mt(work_half[b % 2], n, e, wb * e, s, b * w * g, g, wb, scratch, t);
    };

    ForwardReadArgs first = read_args(0);
    read_groups(&first, staging, staging_bytes);
    ThreadSlot slot;
    ForwardReadArgs next = read_args(1);
    thread_start(&slot, swapmul_forward_read_thread, &next);
    compute(0);
    thread_join(&slot);
    uint64_t b = 1;
    for (; b < last; b++) {
        RowsReadArgs wr = write_args(b - 1);
        ForwardWriteReadArgs both = {wr.file,          wr.offset, wr.buffer,
                                     wr.chunk_bytes,   wr.stride, wr.rows,
                                     read_args(b + 1), staging,   staging_bytes};
        thread_start(&slot, swapmul_forward_write_read_thread, &both);
        compute(b);
        thread_join(&slot);
    }
    RowsReadArgs before = write_args(last - 1);
    thread_start(&slot, swapmul_forward_write_thread, &before);
    compute(last);
    thread_join(&slot);
    RowsReadArgs final_block = write_args(last);
    transfer_rows(&final_block, true);
}
