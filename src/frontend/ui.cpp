// Small console helpers shared by the screens: colours by constant, the
// Euler-Mascheroni exponent suffix, typed numbers and typed paths.
#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "runtime/runtime.h"

uint32_t constant_color(uint32_t id) {
    if (id <= CONSTANT_GOLDEN) return 13;
    if (id <= CONSTANT_ZETA3) return 10;
    return 9;
}

void print_colored(uint32_t attribute, const wchar_t* text) {
    console_set_attribute(attribute);
    console_print(text);
    console_set_attribute(7);
}

void print_digit_count(uint64_t digits) {
    console_set_attribute(10);
    if (digits == 0)
        console_print(L"Disabled");
    else
        console_print_grouped(digits, 0);
    console_set_attribute(7);
}

void print_algorithm_line(const ComputeSettings* s) {
    console_set_attribute(14);
    console_print(settings_algorithm_name(s));
    if (s->constant_id == CONSTANT_EULER) print_euler_exponents(s);
    console_set_attribute(7);
}

// n = 2^a for algorithm 0, 2^(a+1) for algorithm 1, both when verifying.
void print_euler_exponents(const ComputeSettings* s) {
    uint32_t a = s->parameter;
    console_print(L"  ( n = 2^");
    if (s->algorithm == 2) {
        run_print_u32(a);
        console_print(L" , 2^");
        run_print_u32(a + 1);
    } else {
        run_print_u32(s->algorithm == 0 ? a : a + 1);
    }
    console_print(L" )");
}

bool read_console_u64(uint64_t* value) {
    console_set_attribute(11);
    int ok = console_scan_u64(value);
    console_set_attribute(7);
    return ok != 0;
}

bool read_writable_path(wchar_t* out) {
    console_set_attribute(11);
    bool malformed = false;
    uint64_t length = console_read_text_line(out, OUTPUT_PATH_MAX_CHARS + 1, &malformed);
    console_set_attribute(7);
    if (malformed) {
        console_refuse_not_utf8();
        return false;
    }
    // A longer line is refused whole: its first characters would name some
    // other folder than the one typed.
    if (length <= OUTPUT_PATH_MAX_CHARS && settings_test_path(nullptr, out) == 0) return true;
    console_print(L"Error: ");
    print_colored(14, L"Unable to write to path.");
    console_print(L"\n");
    return false;
}
