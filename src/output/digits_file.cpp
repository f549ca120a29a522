// Buffered output file: every digit file and the validation file go through
// one large buffer (half the free bytes of the caller's Heap, at most 2 GiB)
// that reaches the disk in whole-buffer writes. A file that cannot be opened
// is reported and tried again after a key; a failed write ends the program.
#include <cstring>
#include <cwchar>

#include "output/output_internal.h"

namespace {

// Without a Heap the buffer is small: such files are short texts.
constexpr uint64_t FILE_BUFFER_NO_HEAP = 512;
constexpr uint64_t FILE_BUFFER_MAX = uint64_t(1) << 31;

[[noreturn]] void write_failed() {
    output_print_file_error(L"Error Writing File.");
    fatal_pause_exit(1);
}

void flush_full(BufferedOutFile* f) {
    if (std::fwrite(f->buffer, 1, size_t(f->capacity), f->handle) != f->capacity) {
        output_set_last_error_from_errno();
        write_failed();
    }
    f->fill = 0;
}

}  // namespace

void digits_file_create(Heap* heap, BufferedOutFile* f, const wchar_t* path) {
    size_t len = std::wcslen(path);
    f->path = (wchar_t*)heap_alloc(heap, (len + 1) * sizeof(wchar_t), 8);
    std::memcpy(f->path, path, (len + 1) * sizeof(wchar_t));
    std::string narrow = output_path_utf8(f->path);
    for (;;) {
        errno = 0;
        f->handle = std::fopen(narrow.c_str(), "wb");  // created or cut to zero length
        if (f->handle) break;
        output_set_last_error_from_errno();
        output_print_file_error(L"Unable to open or create file.");
        console_color_red(1);
        console_print(L"\nRe-attempting...\n");
        console_color_normal();
        output_retry_wait();
    }
    std::setvbuf(f->handle, nullptr, _IONBF, 0);
    uint64_t capacity = FILE_BUFFER_NO_HEAP;
    if (heap) {
        capacity = heap_free_bytes(heap) / 2;
        // The block's own overhead comes out of the free bytes as well.
        uint64_t overhead = heap_block_overhead(8);
        capacity = capacity > overhead ? capacity - overhead : 0;
        if (capacity > FILE_BUFFER_MAX) capacity = FILE_BUFFER_MAX;
    }
    // A pool too small for any buffer is refused here rather than wrapping a
    // zero-byte buffer's fill counter.
    if (capacity == 0) fatal_allocation_failure();
    f->buffer = (uint8_t*)heap_alloc(heap, capacity, 8);
    f->capacity = capacity;
    f->fill = 0;
}

void digits_file_put_bytes(BufferedOutFile* f, const void* bytes, uint64_t n) {
    const uint8_t* p = (const uint8_t*)bytes;
    while (n) {
        uint64_t room = f->capacity - f->fill;
        uint64_t take = n < room ? n : room;
        std::memcpy(f->buffer + f->fill, p, size_t(take));
        f->fill += take;
        p += take;
        n -= take;
        if (f->fill == f->capacity) flush_full(f);
    }
}

uint8_t* digits_file_room(BufferedOutFile* f, uint64_t* room) {
    *room = f->capacity - f->fill;
    return f->buffer + f->fill;
}

void digits_file_advance(BufferedOutFile* f, uint64_t n) {
    f->fill += n;
    if (f->fill == f->capacity) flush_full(f);
}

void digits_file_put_string(BufferedOutFile* f, const char* text) {
    digits_file_put_bytes(f, text, std::strlen(text));
}

void digits_file_put_byte(BufferedOutFile* f, uint8_t byte) {
    f->buffer[f->fill++] = byte;
    if (f->fill == f->capacity) flush_full(f);
}

void digits_file_put_int(BufferedOutFile* f, int64_t value) {
    char text[24];
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    if (value < 0) digits_file_put_byte(f, '-');
    output_u64_to_text(magnitude, text);
    digits_file_put_string(f, text);
}

void digits_file_close(BufferedOutFile* f) {
    if (f->fill) {
        if (std::fwrite(f->buffer, 1, size_t(f->fill), f->handle) != f->fill) {
            output_set_last_error_from_errno();
            winerr_print_last();
            fatal_pause_exit(1);
        }
    }
    if (std::fclose(f->handle) != 0) fatal_error(L"Unable to close file.");
    heap_free(f->path);
    heap_free(f->buffer);
}
