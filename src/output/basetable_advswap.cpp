// Base conversion table of an Advanced Swap result: as many levels as the
// free pool holds (with 1 MiB to spare) are built in RAM, the larger ones
// are squared and inverted as SwapFloats and stay in swap files.
//
//   levels 0 .. P-1:   BigFloats, each moved to a swap store once built
//   levels P .. L-1:   swap_powers / swap_reciprocals
#include "settings/settings.h"
#include "multiply/swap/swapmul.h"
#include "output/output_internal.h"
#include "swapnum/swapnum.h"

namespace {

constexpr uint64_t EXACT_PRECISION = uint64_t(1) << 63;
constexpr uint64_t TABLE_RESERVE_BYTES = 1048576;

// Words every power of an L-level table of base b stays below.
uint64_t table_words(const BaseConversionTable* t) {
    return uint64_t(double(t->base_words << t->level_count) * WORDS_PER_DEC_WORD) + 1;
}

// A swap level: the first one squared from the top RAM level (in the pool,
// exact, then parked and written to a striped file), the others on swap
// numbers to the precision of the largest power (exact as well).
void square_swap_level(Heap* heap, BaseConversionTable* t, uint32_t i, uint32_t k, int32_t status) {
    if (i == t->ram_levels) {
        BigFloat* top = &t->powers[i - 1];
        BigFloat sq;
        bigfloat_square(heap, top, &sq, EXACT_PRECISION, k);
        bigfloat_move_to_swap(top);
        swapnum_move_from_ram_advswap(heap, &t->swap_powers[i], &sq);
        return;
    }
    swapmul_square_advswap(heap, &t->swap_powers[i - 1], &t->swap_powers[i], table_words(t), k,
                           status);
}

void invert_swap_level(Heap* heap, BaseConversionTable* t, uint32_t i, uint32_t k, int32_t status) {
    SwapFloat* power = &t->swap_powers[i];
    uint64_t p = uint64_t(power->exponent) + power->length + 4;
    swapnum_reciprocal_advswap_rec(heap, power, &t->swap_reciprocals[i], p, k, status);
}

const BasetableLevelOps SWAP_LEVEL = {square_swap_level, invert_swap_level, nullptr};

} // namespace

uint32_t basetable_ram_levels_advswap(uint64_t F, uint64_t b, uint32_t L, uint32_t k) {
    uint64_t S = uint64_t(double(b << L) * WORDS_PER_DEC_WORD) + 1;
    uint64_t U = S + 100;
    uint32_t P = L;
    // The first swap level is squared from the top RAM level: at least one
    // level stays in RAM, however small the pool.
    while (P > 1 && F < basetable_memory_needed(U, k) + TABLE_RESERVE_BYTES) {
        U = U / 2 + 10;
        P--;
    }
    return P;
}

void basetable_compute_advswap(Heap* heap, uint64_t b, uint32_t L, BaseConversionTable* t,
                               uint32_t k, int32_t status) {
    t->base_words = b;
    t->level_count = L;
    t->ram_levels = 0;
    if (L == 0) return;
    uint64_t F = heap_free_bytes(heap);
    uint32_t P = basetable_ram_levels_advswap(F, b, L, k);
    basetable_compute_ram(heap, b, P, t, k, status);
    if (P == L) return;
    for (uint32_t i = 0; i + 1 < P; i++) {
        bigfloat_move_to_swap(&t->powers[i]);
        bigfloat_move_to_swap(&t->reciprocals[i]);
    }
    bigfloat_move_to_swap(&t->reciprocals[P - 1]);
    for (uint32_t i = P; i < L; i++)
        basetable_make_level(heap, t, i, &SWAP_LEVEL, k, status);
}

void basetable_build_advswap(Heap* heap, uint64_t n, BaseConversionTable* t, uint32_t k,
                             int32_t status) {
    basetable_build_levels(heap, n, t, k, status, basetable_compute_advswap);
}

void basetable_destroy(BaseConversionTable* t) {
    for (uint32_t i = t->ram_levels; i < t->level_count; i++) {
        swapnum_release_advswap(&t->swap_reciprocals[i]);
        swapnum_release_advswap(&t->swap_powers[i]);
    }
    basetable_release_ram(t);
    t->level_count = 0;
}
