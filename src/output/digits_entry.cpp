// Digit output entry points: the doors through which a finished Ram Only
// result reaches disk. They complete the file names, choose plain text or
// compressed files, run the decimal conversion, keep the writing time out of
// the computation time and leave the last decimal digits in the settings.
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

void digits_write_hex(ComputeSettings* s, BigFloat* x, uint64_t integer_digits, uint32_t verify,
                      int32_t status_level) {
    clock_check_and_restart(s);
    if (s->hex_digits == 0) return;
    clock_accumulate(s);
    WideTextBuffer name;
    digits_output_name(s, s->output_name_hex, verify, &name);
    if (s->output_format != 0) {
        tqz_write_hex(s->heap, x, s->name_long, s->name_short, s->hex_digits, s->output_format,
                      s->output_path, name.data);
    } else {
        WideTextBuffer path;
        digits_output_path(s, name.data, &path);
        digits_write_hex_txt(s->heap, x, s->hex_digits + integer_digits, path.data, status_level);
        text_release(&path);
    }
    text_release(&name);
    clock_mark_start(s);
}

void digits_write_dec(ComputeSettings* s, BigFloat* x, uint64_t integer_digits,
                      const BaseConversionTable* table, uint32_t verify, int32_t status_level) {
    WideTextBuffer name;
    digits_output_name(s, s->output_name_dec, verify, &name);
    if (s->mode >= MODE_ADVANCED_SWAP)
        fatal_error(L"Advanced Swap output is not available in this version.");
    DecimalWords d;
    if (s->mode == MODE_BASIC_SWAP)
        baseconv_to_decimal_swap(s->heap, &d, x, s->decimal_digits + integer_digits, table, verify,
                                 s->thread_exponent, status_level);
    else
        baseconv_to_decimal_ram(s->heap, &d, x, s->decimal_digits + integer_digits, table, verify,
                                s->thread_exponent, status_level);
    clock_accumulate(s);
    if (s->output_format != 0) {
        tqz_write_dec(s->heap, &d, s->name_long, s->name_short, s->decimal_digits, s->output_format,
                      s->output_path, name.data, s->last_digits, status_level);
    } else {
        WideTextBuffer path;
        digits_output_path(s, name.data, &path);
        digits_write_dec_txt(s->heap, &d, s->decimal_digits + integer_digits, path.data,
                             s->last_digits, status_level);
        text_release(&path);
    }
    text_release(&d);
    text_release(&name);
    clock_mark_start(s);
}
