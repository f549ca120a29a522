// Plain text digit reader: serves the bytes after the decimal point of a .txt
// digit file one at a time through one large buffer (half the free bytes of
// the caller's Heap).
#include <cwchar>

#include "output/output_internal.h"

// The point is looked for among the first HEAD_BYTES bytes only.
constexpr int HEAD_BYTES = 63;

void digits_txt_reader_open(Heap* heap, TxtDigitReader* r, const wchar_t* path) {
    r->file = file_open_regular(path);
    if (!r->file) {
        uint32_t error = platform_last_error();
        if (platform_path_kind(path) == PLATFORM_PATH_MISSING)
            fatal_file_error(L"Path does not exist.", path, false);
        platform_set_last_error(error);
        fatal_file_error(L"Unable to open or create file.", path, true);
    }
    // The size of the file opened, not of whatever the path names later.
    int64_t length = platform_stream_size(r->file);
    if (length < 0) fatal_file_error(L"Unable to open or create file.", path, true);
    uint64_t size = uint64_t(length);
    bool found = false;
    uint64_t offset = 0;
    for (int i = 0; i < HEAD_BYTES; i++) {
        int c = std::fgetc(r->file);
        r->head[i] = char(c);  // EOF lands as 0xFF
        if (c == '.') {
            found = true;
            offset = uint64_t(i) + 1;
        }
    }
    r->head[HEAD_BYTES] = 0;
    if (!found) fatal_error(L"A decimal place was not found within the first 63 bytes of the file.");
    r->digit_count = size > offset ? size - offset : 0;
    file_seek_checked(r->file, offset);
    r->data_offset = offset;
    r->buffer_size = heap_free_bytes(heap) / 2;
    // The buffer must hold at least one byte, or every refill would come up
    // empty and the counters would wrap.
    if (r->buffer_size == 0) fatal_allocation_failure();
    r->buffer = (uint8_t*)heap_alloc(heap, r->buffer_size, 8);
    r->bytes_buffered = 0;
    r->buffer_index = 0;
    r->position = 0;
}

namespace {

void refill(TxtDigitReader* r) {
    size_t got = std::fread(r->buffer, 1, size_t(r->buffer_size), r->file);
    // Short of the digit count, or nothing at all past it: the file has
    // ended early (or the caller read past the end).
    if ((got < r->buffer_size && got + r->position < r->digit_count) || got == 0)
        fatal_error(L"Read Fault");
    r->buffer_index = 0;
    r->bytes_buffered = got;
}

}  // namespace

char digits_txt_reader_next(TxtDigitReader* r) {
    if (r->bytes_buffered == 0) refill(r);
    char c = char(r->buffer[r->buffer_index]);
    r->bytes_buffered--;
    r->buffer_index++;
    r->position++;
    return c;
}

const char* digits_txt_reader_take(TxtDigitReader* r, uint64_t* n) {
    if (r->bytes_buffered == 0) refill(r);
    uint64_t k = *n < r->bytes_buffered ? *n : r->bytes_buffered;
    const char* p = (const char*)r->buffer + r->buffer_index;
    r->bytes_buffered -= k;
    r->buffer_index += k;
    r->position += k;
    *n = k;
    return p;
}

void digits_txt_reader_seek(TxtDigitReader* r, uint64_t index) {
    file_seek_checked(r->file, r->data_offset + index);
    r->position = index;
    r->bytes_buffered = 0;
    r->buffer_index = 0;
}

void digits_txt_reader_close(TxtDigitReader* r) {
    file_close_checked(r->file);
    heap_free(r->buffer);
}
