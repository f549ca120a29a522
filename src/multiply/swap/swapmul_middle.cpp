// Middle passes of the five-step convolution: one row of 2^K elements of a
// pass file, viewed as 2^l sub-rows of N2 = 2^(K-l) columns, gets l more
// levels down its columns (twiddle offset c 128n / 2^K for column c), forward
// or their inverse, streamed in blocks of w columns as the forward pass
// streams the whole transform; no raw area, the row already holds elements.
#include "multiply/swap/swapmul_plan.h"

namespace {

void transfer_block(RaidFile* file, uint64_t offset, uint32_t* half, uint64_t chunk_bytes,
                    uint64_t stride, uint64_t chunks, void* staging, uint64_t staging_bytes,
                    bool write) {
    RowsReadArgs rows = {file, offset, half, chunk_bytes, stride, chunks, staging, staging_bytes};
    if (write)
        swapmul_forward_write_thread(&rows);
    else
        swapmul_read_rows_thread(&rows);
}

} // namespace

uint32_t swapmul_middle_write_read_thread(void* args) {
    const MiddleWriteReadArgs* a = (const MiddleWriteReadArgs*)args;
    transfer_block(a->write_file, a->write_offset, a->half, a->write_chunk_bytes, a->write_stride,
                   a->write_chunks, a->staging, a->staging_bytes, true);
    transfer_block(a->read_file, a->read_offset, a->half, a->read_chunk_bytes, a->read_stride,
                   a->read_chunks, a->staging, a->staging_bytes, false);
    return 0;
}

void swapmul_middle_pass(uint32_t direction, SwapPointer row, uint64_t n, uint32_t K, uint64_t d,
                         uint32_t l, uint32_t* work, uint32_t* scratch, void* staging,
                         uint64_t staging_bytes, uint32_t t) {
    const uint64_t N2 = 1ull << (K - l), R = 1ull << l, e = n + 1;
    const uint64_t cap = d < (1ull << K) ? d : (1ull << K);
    const uint64_t B = (cap >> (l + 1)) << l;
    const uint64_t w = B >> l;
    const uint64_t last = (N2 + w - 1) / w - 1;
    const uint64_t g = (32 * n) >> (K - 2);
    const uint64_t stride = N2 * e * 4;
    uint32_t* half[2] = {work, work + B * e};
    auto width = [&](uint64_t b) { return b < last ? w : N2 - last * w; };
    auto offset = [&](uint64_t b) { return row.offset + b * w * e * 4; };
    auto args = [&](uint64_t b) {
        return RowsReadArgs{row.file, offset(b), half[b % 2], width(b) * e * 4,
                            stride,   R,         staging,     staging_bytes};
    };
    auto compute = [&](uint64_t b) {
        uint64_t wb = width(b);
        if (direction)
            hntt_forward_block_mt(half[b % 2], n, e, wb * e, l, b * w * g, g, wb, scratch, t);
        else
            hntt_inverse_block_mt(half[b % 2], n, e, wb * e, l, b * w * g, g, wb, scratch, t);
    };

    RowsReadArgs first = args(0);
    swapmul_read_rows_thread(&first);
    ThreadSlot slot;
    RowsReadArgs second = args(1);
    thread_start(&slot, swapmul_read_rows_thread, &second);
    compute(0);
    thread_join(&slot);
    for (uint64_t b = 1; b < last; b++) {
        RowsReadArgs out = args(b - 1), in = args(b + 1);
        MiddleWriteReadArgs both = {
            row.file, out.offset,     row.file, in.offset, out.buffer, out.chunk_bytes, stride,
            R,        in.chunk_bytes, stride,   R,         staging,    staging_bytes};
        thread_start(&slot, swapmul_middle_write_read_thread, &both);
        compute(b);
        thread_join(&slot);
    }
    RowsReadArgs before = args(last - 1);
    thread_start(&slot, swapmul_forward_write_thread, &before);
    compute(last);
    thread_join(&slot);
    RowsReadArgs final_block = args(last);
    swapmul_forward_write_thread(&final_block);
}

void swapmul_print_block_status(int64_t index, int64_t count) {
    wchar_t text[64];
    uint32_t length = 0;
    auto put_number = [&](int64_t v) {
        char digits[32];
        uint32_t count_digits = 0;
        uint64_t u = v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
        do {
            if (count_digits % 4 == 3) digits[count_digits++] = ',';
            digits[count_digits++] = (char)('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0) text[length++] = L'-';
        while (count_digits)
            text[length++] = (wchar_t)digits[--count_digits];
    };
    text[length++] = L'(';
    text[length++] = L' ';
    put_number(index);
    for (const wchar_t* s = L" / "; *s; s++)
        text[length++] = *s;
    put_number(count);
    text[length++] = L' ';
    text[length++] = L')';
    text[length] = 0;
    status_push_text(text, 'R', 1);
}
