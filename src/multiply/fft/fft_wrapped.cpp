// FFT products modulo B^M + 1 (B = 2^32). The right-angle transform of N
// points of b bits is a negacyclic convolution: operands filling all N points
// give coefficients c_j = sum_{i + l = j} a_i b_l - sum_{i + l = j + N} a_i b_l,
// and since 2^(bN) = -1 modulo 2^(bN) + 1, A B = sum_j c_j 2^(jb) there. With
// bN = 32 M that is A B modulo B^M + 1.
//
// Each c_j sums N products of two b-bit points in absolute value, as the
// coefficients of the full product of a row (length 2N, operands in its lower
// N points) do, so the row's point width is safe at half its length:
// (code - 4, b) for the row of M-word operands, whose key is 64 M bits.
#include "multiply/fft/fft_internal.h"

namespace {

// The row of a wrapped product of M words: a key of exactly 64 M bits whose
// half length is the length of another row (the kernels of each kind start
// at the table's shortest length of that kind). -1 when there is none.
int32_t wrapped_row(uint64_t M) {
    const int32_t row = fft_row_find(64 * M);
    if (row < 0 || FFT_SIZE_TABLE[row].key != 64 * M) return -1;
    for (int32_t i = 0; i < row; i++)
        if (FFT_SIZE_TABLE[i].code + 4 == FFT_SIZE_TABLE[row].code) return row;
    return -1;
}

} // namespace

uint64_t fft_wrapped_words(uint64_t bound) {
    const int32_t first = fft_row_find(64 * bound);
    for (int32_t row = first; row >= 0 && row < int32_t(FFT_SIZE_ROWS); row++) {
        const uint64_t M = FFT_SIZE_TABLE[row].key / 64;
        if (wrapped_row(M) == row) return M;
    }
    return 0;
}

uint32_t fft_multiply_negacyclic(Heap* heap, const uint32_t* a, uint64_t na, const uint32_t* b,
                                 uint64_t nb, uint32_t* out, uint64_t M, FftTwiddleTables* tables) {
    const int32_t row = wrapped_row(M);
    if (row < 0 || na > M || nb > M) fatal_error(L"Maximum FFT size Exceeded.");
    const uint32_t code = uint32_t(FFT_SIZE_TABLE[row].code) - 4;
    const uint32_t bits = uint32_t(FFT_SIZE_TABLE[row].bits);
    const uint64_t N = fft_code_length(code);
    tables = fft_tables_for(tables, code);
    double* TA = static_cast<double*>(heap_alloc(heap, 8 * N, 16));
    double* TB = static_cast<double*>(heap_alloc(heap, 8 * N, 16));
    uint32_t* P = static_cast<uint32_t*>(heap_alloc(heap, 4 * N, 16));
    fft_words_to_points(P, N, a, na, bits);
    fft_forward(P, TA, code, tables);
    fft_words_to_points(P, N, b, nb, bits);
    fft_forward(P, TB, code, tables);
    const uint32_t top = uint32_t(fft_fermat_multiply_inverse(P, TA, TB, code, bits, tables));
    fft_points_to_words(P, N, out, M, bits);
    heap_free(TA);
    heap_free(TB);
    heap_free(P);
    return top;
}
