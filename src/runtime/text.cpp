// Growable text buffers of 8-bit and wide characters. The data block comes
// from heap_alloc and records its owner, so growth may take the new block from
// another Heap than the one that made the old block.
#include "runtime/runtime.h"
#include "runtime/format.h"

#include <cstring>

// Builds text one character at a time: the append functions turn their input into characters and
// pass them to text_put, which owns the growth. A buffer must be initialised first, since growth
// doubles the capacity and could never leave zero. No terminator is added, so a caller that wants
// a C string appends a 0 itself. Growth moves the data block, so a pointer into it may go stale at
// the next append.
static const size_t TEXT_INITIAL_CAPACITY = 16;

template <typename Buffer, typename Char> static void text_init(Heap* heap, Buffer* buffer) {
    buffer->length = 0;
    buffer->capacity = TEXT_INITIAL_CAPACITY;
    buffer->data = (Char*)heap_alloc(heap, TEXT_INITIAL_CAPACITY * sizeof(Char), alignof(Char));
}

template <typename Buffer, typename Char> static void text_put(Heap* heap, Buffer* buffer, Char c) {
    // With 16 characters stored, the 17th allocates room for 32, copies the 16 and then frees the
    // old block. The source of an append must therefore not lie inside the same buffer.
    if (buffer->length == buffer->capacity) {
        size_t capacity = buffer->capacity * 2;
        Char* grown = (Char*)heap_alloc(heap, (uint64_t)capacity * sizeof(Char), alignof(Char));
        if (buffer->length) memcpy(grown, buffer->data, buffer->length * sizeof(Char));
        heap_free(buffer->data);
        buffer->data = grown;
        buffer->capacity = capacity;
    }
    buffer->data[buffer->length++] = c;
}

void text_bytes_init(Heap* heap, ByteTextBuffer* buffer) {
    text_init<ByteTextBuffer, char>(heap, buffer);
}
void text_wide_init(Heap* heap, WideTextBuffer* buffer) {
    text_init<WideTextBuffer, wchar_t>(heap, buffer);
}

// Reads the first pointer in the record as the block to free, so the data pointer must be the
// first member of whatever is passed here.
void text_release(void* record) {
    heap_free(*(void**)record);
}

void text_append_char(Heap* heap, ByteTextBuffer* buffer, char c) {
    text_put(heap, buffer, c);
}

void text_bytes_append_str(Heap* heap, ByteTextBuffer* buffer, const char* text) {
    for (; *text; ++text)
        text_put(heap, buffer, *text);
}

void text_bytes_append_wide(Heap* heap, ByteTextBuffer* buffer, const wchar_t* text) {
    // Keeps the low 8 bits: U+00E9 becomes byte E9, but U+0141 becomes 41, the letter A.
    for (; *text; ++text)
        text_put(heap, buffer, (char)(*text & 0xFF));
}

static void text_bytes_append_n(Heap* heap, ByteTextBuffer* buffer, const char* s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        text_put(heap, buffer, s[i]);
}

void text_bytes_append_u32(Heap* heap, ByteTextBuffer* buffer, uint32_t value) {
    char digits[32];
    text_bytes_append_n(heap, buffer, digits, format_decimal(digits, value));
}

void text_bytes_append_u64(Heap* heap, ByteTextBuffer* buffer, uint64_t value) {
    char digits[32];
    text_bytes_append_n(heap, buffer, digits, format_decimal(digits, value));
}

void text_bytes_append_u64_grouped(Heap* heap, ByteTextBuffer* buffer, uint64_t value) {
    // The largest value has 20 digits and 6 commas, 26 characters, which fits.
    char digits[32];
    text_bytes_append_n(heap, buffer, digits, format_grouped(digits, value));
}

void text_bytes_append_size(Heap* heap, ByteTextBuffer* buffer, uint64_t bytes, int32_t mode) {
    char text[32];
    text_bytes_append_n(heap, buffer, text, format_bytes(text, bytes, mode, false));
}

void text_wide_append_char(Heap* heap, WideTextBuffer* buffer, wchar_t c) {
    text_put(heap, buffer, c);
}

void text_wide_append_str(Heap* heap, WideTextBuffer* buffer, const wchar_t* text) {
    for (; *text; ++text)
        text_put(heap, buffer, *text);
}

void text_wide_append_folder(Heap* heap, WideTextBuffer* buffer, const wchar_t* folder) {
    // A missing folder adds not even a slash, so a name appended next stays relative.
    if (!folder || !folder[0]) return;
    text_wide_append_str(heap, buffer, folder);
    // The folder was not empty, so length is at least 1 here. Both "out" and "out/" end as "out/".
    if (buffer->data[buffer->length - 1] != L'/') text_put(heap, buffer, L'/');
}

void text_wide_append_narrow(Heap* heap, WideTextBuffer* buffer, const char* text) {
    // Without the unsigned char step, a byte such as E9 would turn negative where char is signed
    // and widen to a wrong character.
    for (; *text; ++text)
        text_put(heap, buffer, (wchar_t)(unsigned char)*text);
}

void text_append_u32_wide(Heap* heap, WideTextBuffer* buffer, uint32_t value) {
    char digits[32];
    uint32_t n = format_decimal(digits, value);
    for (uint32_t i = 0; i < n; ++i)
        text_put(heap, buffer, (wchar_t)digits[i]);
}

void text_wide_append_u64_grouped(Heap* heap, WideTextBuffer* buffer, uint64_t value) {
    char digits[32];
    uint32_t n = format_grouped(digits, value);
    for (uint32_t i = 0; i < n; ++i)
        text_put(heap, buffer, (wchar_t)digits[i]);
}

char* text_dup_narrow(Heap* heap, const char* text) {
    size_t n = strlen(text) + 1;
    char* copy = (char*)heap_alloc(heap, n, 1);
    memcpy(copy, text, n);
    return copy;
}

wchar_t* text_dup_wide(Heap* heap, const wchar_t* text) {
    size_t n = 0;
    while (text[n])
        ++n;
    // Counts the terminator too, so an empty text still gets a block of one character.
    ++n;
    wchar_t* copy = (wchar_t*)heap_alloc(heap, n * sizeof(wchar_t), alignof(wchar_t));
    memcpy(copy, text, n * sizeof(wchar_t));
    return copy;
}
