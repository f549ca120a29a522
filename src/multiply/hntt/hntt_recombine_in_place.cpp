// The in-place recombination: after the inverse transform element i holds
// 2^k times coefficient i (n = 2p + 2 words), consecutive coefficients stand
// p words apart in the product, so
//
//   product = sum_i (element_i / 2^k) B^(i p)
//
// Each coefficient is scaled into one of two scratch elements, gets the
// previous one's words p..n-1 added (its carry part, p + 2 words) and gives
// its words 0..p-1 to the product. The product words of element I end at
// I p + p <= I S, below the element itself (S >= n + 1 = 2p + 3), so the
// product may overwrite the buffer it is read from.
//
// A correct coefficient is below 2^(32(n-1)) (2^k products of two p-word
// pieces: 64p + k bits), so words n-1 and n of every coefficient but the
// first and the last must be zero; one that is not proves the product wrong.
#include <cstring>

#include "multiply/hntt/fnt_internal.h"

void fnt_add_carry_part(uint32_t* u, const uint32_t* t, uint64_t n, uint64_t p) {
    uint64_t c = 0;
    uint64_t i = 0;
    for (; i < n - p; i++) {
        c += (uint64_t)u[i] + t[p + i];
        u[i] = (uint32_t)c;
        c >>= 32;
    }
    for (; c && i <= n; i++) {
        c += u[i];
        u[i] = (uint32_t)c;
        c >>= 32;
    }
}

uint32_t hntt_recombine_in_place_checked(uint32_t* buffer, uint64_t n, uint64_t S, uint32_t k,
                                         uint32_t* out, uint64_t L, uint64_t p, uint32_t* scratch) {
    hntt_check_address_limit(S, k);
    return hntt_recombine_in_place(buffer, n, S, k, out, L, p, scratch);
}

uint32_t hntt_recombine_in_place(uint32_t* buffer, uint64_t n, uint64_t S, uint32_t k,
                                 uint32_t* out, uint64_t L, uint64_t p, uint32_t* scratch) {
    uint32_t* T = scratch;
    uint32_t* U = scratch + n + 1;
    fnt_mul_pow2(buffer, n, 2 * (uint64_t)k, T);
    std::memmove(out, T, p * sizeof(uint32_t));
    uint64_t I = 1;
    for (; (I + 1) * p < L; I++) {
        fnt_mul_pow2(buffer + I * S, n, 2 * (uint64_t)k, U);
        fnt_add_carry_part(U, T, n, p);
        std::memmove(out + I * p, U, p * sizeof(uint32_t));
        if (U[n] != 0 || U[n - 1] != 0) return 1;
        uint32_t* x = T;
        T = U;
        U = x;
    }
    fnt_mul_pow2(buffer + I * S, n, 2 * (uint64_t)k, U);
    fnt_add_carry_part(U, T, n, p);
    std::memmove(out + I * p, U, (L - I * p) * sizeof(uint32_t));
    return 0;
}
