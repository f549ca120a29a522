// Buffered output file: every digit file and the validation file go through
// one large buffer (half the free bytes of the caller's Heap, at most 2 GiB)
// that reaches the disk in whole-buffer writes. The bytes go to a staged file
// that replaces the file of the path only when it is complete and closed, so
// a failed or interrupted write never costs an earlier file of that name. A
// file that cannot be opened is reported and tried again after a key; a
// failed write ends the program, and the exit removes the staged file.
#include <cstring>
#include <cwchar>

#include "output/output_internal.h"

namespace {

// Without a Heap the buffer is small: such files are short texts.
constexpr uint64_t FILE_BUFFER_NO_HEAP = 512;
constexpr uint64_t FILE_BUFFER_MAX = uint64_t(1) << 31;

// The error on a line of its own (never behind a progress line) with the
// file it concerns.
[[noreturn]] void write_failed(const BufferedOutFile* f) {
    output_print_file_error(L"Error Writing File.", f->path);
    fatal_pause_exit(1);
}

void flush_full(BufferedOutFile* f) {
    if (std::fwrite(f->buffer, 1, size_t(f->capacity), f->handle) != f->capacity) {
        platform_set_last_error_errno(true);
        write_failed(f);
    }
    f->fill = 0;
}

}  // namespace

void digits_file_create(Heap* heap, BufferedOutFile* f, const wchar_t* path) {
    size_t len = std::wcslen(path);
    f->path = (wchar_t*)heap_alloc(heap, (len + 1) * sizeof(wchar_t), 8);
    std::memcpy(f->path, path, (len + 1) * sizeof(wchar_t));
    while (staged_file_create(&f->staged, f->path) != 0) output_report_open_failure(f->path);
    f->handle = f->staged.stream;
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
            platform_set_last_error_errno(true);
            write_failed(f);
        }
    }
    // A failed sync is a failed write: the bytes may not be on the disk.
    if (staged_file_close(&f->staged) != 0) write_failed(f);
    // Only a complete file takes the name; a refused rename (a folder of
    // that name, say) is reported and tried again after a key.
    while (staged_file_publish(&f->staged, f->path) != 0) output_report_open_failure(f->path);
    heap_free(f->path);
    heap_free(f->buffer);
}
