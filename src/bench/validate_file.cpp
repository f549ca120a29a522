// Writes a validation text to "Validation - <name> - <digits>.txt" in the
// current directory (replacing an older file of that name) and names it.
#include "bench/bench.h"
#include "output/output.h"
#include "runtime/runtime.h"

void validate_write_file(const ValidationText* record) {
    WideTextBuffer name;
    text_wide_init(nullptr, &name);
    text_wide_append_str(nullptr, &name, L"Validation - ");
    text_wide_append_narrow(nullptr, &name, record->constant_name ? record->constant_name : "");
    text_wide_append_str(nullptr, &name, L" - ");
    text_wide_append_u64_grouped(nullptr, &name, record->decimal_digits);
    text_wide_append_str(nullptr, &name, L".txt");
    text_wide_append_char(nullptr, &name, 0);

    // A short text: the writer's small buffer without a Heap is enough.
    BufferedOutFile file;
    digits_file_create(nullptr, &file, name.data);
    digits_file_put_string(&file, record->text ? record->text : "");
    digits_file_close(&file);

    console_print(L"\n");
    console_color_green(1);
    console_print(L"Result File: ");
    console_color_magenta(1);
    console_print(name.data);
    console_color_normal();
    text_release(&name);
}
