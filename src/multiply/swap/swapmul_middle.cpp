// Middle passes of the five-step convolution: one row of 2^K elements of a
// pass file, viewed as 2^l sub-rows of N2 = 2^(K-l) columns, gets l more
// levels down its columns (twiddle offset c 128n / 2^K for column c), forward
// or their inverse, streamed in blocks of w columns as the forward pass
// streams the whole transform; no raw area, the row already holds elements.
#include "multiply/swap/swapmul_plan.h"

void swapmul_middle_pass(uint32_t direction, SwapPointer row, uint64_t n, uint32_t K, uint64_t d,
                         uint32_t l, uint32_t* work, uint32_t* scratch, void* staging,
                         uint64_t staging_bytes, uint32_t t) {
    const SwapMulColumns c = swapmul_columns(n, K, l, d);
    const uint64_t w = c.width, g = c.twiddle_step, e = n + 1;
    const uint64_t stride = c.columns * e * 4;
    uint32_t* half[2] = {work, work + c.half * e};
    auto chunks = [&](uint64_t b) {
        return SwapMulChunks{row.file,    row.offset + b * w * e * 4,
                             half[b % 2], swapmul_columns_in(&c, b) * e * 4,
                             stride,      c.rows,
                             staging,     staging_bytes};
    };
    auto read = [&](uint64_t b) {
        const SwapMulChunks rows = chunks(b);
        swapmul_chunks_read(&rows);
    };
    auto write = [&](uint64_t b) {
        const SwapMulChunks rows = chunks(b);
        swapmul_chunks_write(&rows);
    };
    auto compute = [&](uint64_t b) {
        uint64_t wb = swapmul_columns_in(&c, b);
        if (direction)
            hntt_forward_block_mt(half[b % 2], n, e, wb * e, l, b * w * g, g, wb, scratch, t);
        else
            hntt_inverse_block_mt(half[b % 2], n, e, wb * e, l, b * w * g, g, wb, scratch, t);
        return 0;
    };
    (void)swapmul_stream_blocks(c.last, read, write, compute);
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
