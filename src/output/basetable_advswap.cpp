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

int64_t digits_of(uint64_t words) {
    return int64_t(double(words) * DIGITS_PER_WORD) + 1;
}

void push_squaring(uint64_t length) {
    status_push_text(L"Squaring...   ", 'W', 0);
    status_push_number(digits_of(length), 'Y', 1);
}

void push_inverting(const SwapFloat* power) {
    status_push_text(L"Inverting...  ", 'W', 0);
    status_push_number(digits_of(uint64_t(power->exponent) + power->length), 'Y', 1);
    status_push_text(L"  ", 'G', 0);
}

void invert_swap_level(Heap* heap, SwapFloat* power, SwapFloat* out, uint32_t k, int32_t status) {
    uint64_t p = uint64_t(power->exponent) + power->length + 4;
    swapnum_reciprocal_advswap_rec(heap, power, out, p, k, status);
}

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
    uint64_t S = uint64_t(double(b << L) * WORDS_PER_DEC_WORD) + 1;

    BigFloat* top = &t->powers[P - 1];
    if (status > 0) push_squaring(top->mantissa.length);
    BigFloat sq;
    bigfloat_square(heap, top, &sq, EXACT_PRECISION, k);
    bigfloat_move_to_swap(top);
    swapnum_move_from_ram_advswap(heap, &t->swap_powers[P], &sq);
    if (status > 0) {
        status_pop();
        status_pop();
        push_inverting(&t->swap_powers[P]);
    }
    invert_swap_level(heap, &t->swap_powers[P], &t->swap_reciprocals[P], k, status);
    if (status > 0) {
        status_pop();
        status_pop();
        status_pop();
    }
    for (uint32_t j = P + 1; j < L; j++) {
        if (status > 0) push_squaring(t->swap_powers[j - 1].length);
        swapmul_square_advswap(heap, &t->swap_powers[j - 1], &t->swap_powers[j], S, k, status);
        if (status > 0) {
            status_pop();
            status_pop();
            push_inverting(&t->swap_powers[j]);
        }
        invert_swap_level(heap, &t->swap_powers[j], &t->swap_reciprocals[j], k, status);
        if (status > 0) {
            status_pop();
            status_pop();
            status_pop();
        }
    }
}

void basetable_build_advswap(Heap* heap, uint64_t n, BaseConversionTable* t, uint32_t k,
                             int32_t status) {
    if (status > 0) {
        console_print(L"Constructing Base Conversion Table:\n");
        timer_phase_start();
    }
    uint64_t b;
    uint32_t L;
    if (!basetable_levels(n, &b, &L))
        fatal_error(L"Base Conversion: the number is too large for the conversion table.");
    basetable_compute_advswap(heap, b, L, t, k, status);
    if (status > 0) timer_phase_print();
}

void basetable_destroy(BaseConversionTable* t) {
    for (uint32_t i = t->ram_levels; i < t->level_count; i++) {
        swapnum_release_advswap(&t->swap_reciprocals[i]);
        swapnum_release_advswap(&t->swap_powers[i]);
    }
    basetable_release_ram(t);
    t->level_count = 0;
}
