// Digit output entry points: the doors through which a finished result
// reaches disk, in every memory mode. They complete the file names, choose
// plain text or compressed files, run the decimal conversion, keep the writing
// time out of the computation time and leave the last decimal digits in the
// settings. One body serves both kinds of result; what differs is the record
// of its writers: a BigFloat in RAM or in Basic Swap stores with DecimalWords
// in the pool, or an Advanced Swap SwapFloat with its decimal words in swap.
#include "settings/settings.h"
#include "output/output_internal.h"

static const wchar_t* algorithm_stem(const ComputeSettings* s) {
    const wchar_t* const* list = s->algorithm_stems;
    if (!list) return nullptr;
    for (uint32_t i = 0; i < s->algorithm; i++)
        if (!list[i]) return nullptr;
    return list[s->algorithm];
}

// base name + ("Computation" | "Verification" when the algorithm has no stem)
void digits_output_name(const ComputeSettings* s, const wchar_t* base, uint32_t verify,
                        WideTextBuffer* name) {
    text_wide_init(nullptr, name);
    text_wide_append_str(nullptr, name, base ? base : L"");
    if (!algorithm_stem(s))
        text_wide_append_str(nullptr, name, verify ? L"Verification" : L"Computation");
    text_wide_append_char(nullptr, name, 0);
}

// output_path + "/" (unless it ends in one) + name + ".txt"
void digits_output_path(const ComputeSettings* s, const wchar_t* name, WideTextBuffer* path) {
    text_wide_init(nullptr, path);
    text_wide_append_folder(nullptr, path, s->output_path);
    text_wide_append_str(nullptr, path, name);
    text_wide_append_str(nullptr, path, L".txt");
    text_wide_append_char(nullptr, path, 0);
}

namespace {

struct RamWriters {
    static constexpr auto tqz_hex = tqz_write_hex;
    static constexpr auto txt_hex = digits_write_hex_txt;
    static constexpr auto tqz_dec = tqz_write_dec;
    static constexpr auto txt_dec = digits_write_dec_txt;
    using Decimal = DecimalWords;

    static void to_decimal(ComputeSettings* s, Decimal* d, BigFloat* x, uint64_t digits,
                           const BaseConversionTable* table, uint32_t verify,
                           int32_t status_level) {
        if (s->mode >= MODE_ADVANCED_SWAP)
            fatal_error(L"Advanced Swap output is not available in this version.");
        if (s->mode == MODE_BASIC_SWAP)
            baseconv_to_decimal_swap(s->heap, d, x, digits, table, verify, s->thread_exponent,
                                     status_level);
        else
            baseconv_to_decimal_ram(s->heap, d, x, digits, table, verify, s->thread_exponent,
                                    status_level);
    }
    static void release(Decimal* d) { text_release(d); }
};

struct AdvswapWriters {
    static constexpr auto tqz_hex = tqz_write_hex_advswap;
    static constexpr auto txt_hex = digits_write_hex_txt_advswap;
    static constexpr auto tqz_dec = tqz_write_dec_advswap;
    static constexpr auto txt_dec = digits_write_dec_txt_advswap;
    using Decimal = SwapDecimalNumber;

    static void to_decimal(ComputeSettings* s, Decimal* d, SwapFloat* x, uint64_t digits,
                           BaseConversionTable* table, uint32_t verify, int32_t status_level) {
        baseconv_to_decimal_advswap(s->heap, d, x, digits, table, verify, s->thread_exponent,
                                    status_level);
    }
    static void release(Decimal* d) { swapdec_release_advswap(d); }
};

template <class Writers, class X>
void write_hex(ComputeSettings* s, X* x, uint64_t integer_digits, uint32_t verify,
               int32_t status_level) {
    clock_check_and_restart(s);
    if (s->hex_digits == 0) return;
    clock_accumulate(s);
    WideTextBuffer name;
    digits_output_name(s, s->output_name_hex, verify, &name);
    if (s->output_format != 0) {
        Writers::tqz_hex(s->heap, x, s->name_long, s->name_short, s->hex_digits, s->output_format,
                         s->output_path, name.data);
    } else {
        WideTextBuffer path;
        digits_output_path(s, name.data, &path);
        Writers::txt_hex(s->heap, x, s->hex_digits + integer_digits, path.data, status_level);
        text_release(&path);
    }
    text_release(&name);
    clock_mark_start(s);
}

// The conversion belongs to the timed computation; the writing lies between
// clock_accumulate and clock_mark_start, in no timed phase.
template <class Writers, class X, class Table>
void write_dec(ComputeSettings* s, X* x, uint64_t integer_digits, Table* table, uint32_t verify,
               int32_t status_level) {
    WideTextBuffer name;
    digits_output_name(s, s->output_name_dec, verify, &name);
    typename Writers::Decimal d;
    Writers::to_decimal(s, &d, x, s->decimal_digits + integer_digits, table, verify, status_level);
    clock_accumulate(s);
    if (s->output_format != 0) {
        Writers::tqz_dec(s->heap, &d, s->name_long, s->name_short, s->decimal_digits,
                         s->output_format, s->output_path, name.data, s->last_digits, status_level);
    } else {
        WideTextBuffer path;
        digits_output_path(s, name.data, &path);
        Writers::txt_dec(s->heap, &d, s->decimal_digits + integer_digits, path.data, s->last_digits,
                         status_level);
        text_release(&path);
    }
    Writers::release(&d);
    text_release(&name);
    clock_mark_start(s);
}

} // namespace

void digits_write_hex(ComputeSettings* s, BigFloat* x, uint64_t integer_digits, uint32_t verify,
                      int32_t status_level) {
    write_hex<RamWriters>(s, x, integer_digits, verify, status_level);
}

void digits_write_dec(ComputeSettings* s, BigFloat* x, uint64_t integer_digits,
                      const BaseConversionTable* table, uint32_t verify, int32_t status_level) {
    write_dec<RamWriters>(s, x, integer_digits, table, verify, status_level);
}

void digits_write_hex_advswap(ComputeSettings* s, const SwapFloat* x, uint64_t integer_digits,
                              uint32_t verify, int32_t status_level) {
    write_hex<AdvswapWriters>(s, x, integer_digits, verify, status_level);
}

void digits_write_dec_advswap(ComputeSettings* s, SwapFloat* x, uint64_t integer_digits,
                              BaseConversionTable* table, uint32_t verify, int32_t status_level) {
    write_dec<AdvswapWriters>(s, x, integer_digits, table, verify, status_level);
}
