// UTF-32 wide text to UTF-8 bytes and back: the console and the file system
// take UTF-8, the program's texts are wide.
#include "platform/platform.h"

// Bytes of one character in UTF-8; surrogates and values above U+10FFFF are
// not scalar values and are written as U+FFFD (3 bytes).
static size_t utf8_length(uint32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c >= 0xD800 && c <= 0xDFFF) return 3;
    if (c < 0x10000) return 3;
    if (c <= 0x10FFFF) return 4;
    return 3;
}

size_t platform_utf8_size(const wchar_t* text) {
    size_t n = 1;
    for (; *text; ++text)
        n += utf8_length((uint32_t)*text);
    return n;
}

size_t platform_utf8_from_wide(const wchar_t* text, char* out, size_t capacity) {
    size_t n = 0;
    for (; *text; ++text) {
        uint32_t c = (uint32_t)*text;
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        size_t len = utf8_length(c);
        if (n + len + 1 > capacity) return 0;
        unsigned char* p = (unsigned char*)out + n;
        switch (len) {
        case 1:
            p[0] = (unsigned char)c;
            break;
        case 2:
            p[0] = (unsigned char)(0xC0 | (c >> 6));
            p[1] = (unsigned char)(0x80 | (c & 0x3F));
            break;
        case 3:
            p[0] = (unsigned char)(0xE0 | (c >> 12));
            p[1] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            p[2] = (unsigned char)(0x80 | (c & 0x3F));
            break;
        default:
            p[0] = (unsigned char)(0xF0 | (c >> 18));
            p[1] = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
            p[2] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            p[3] = (unsigned char)(0x80 | (c & 0x3F));
            break;
        }
        n += len;
    }
    if (n + 1 > capacity) return 0;
    out[n] = 0;
    return n + 1;
}

// Well-formed UTF-8 (the Unicode standard's table 3-7): the second byte's
// range depends on the lead, which excludes overlong forms, surrogates and
// values above U+10FFFF. A byte that does not continue the sequence is left
// unread: it begins the next character (a line end stays a line end).
bool platform_utf8_decode(int (*next_byte)(void*), void (*unget_byte)(void*, int), void* context,
                          wchar_t* out, bool* malformed) {
    int b = next_byte(context);
    if (b < 0) return false;
    *out = (wchar_t)0xFFFD;
    if (b < 0x80) {
        *out = (wchar_t)b;
        return true;
    }
    int extra;
    uint32_t c;
    int low = 0x80, high = 0xBF; // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        c = (uint32_t)b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        c = (uint32_t)b & 0x0F;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        c = (uint32_t)b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        // a stray continuation byte or a lead that no character has
        if (malformed) *malformed = true;
        return true;
    }
    for (int i = 0; i < extra; ++i) {
        int x = next_byte(context);
        if (x < low || x > high) {
            // A truncated sequence reads as one U+FFFD; the byte that broke it
            // is read again as the start of the next character.
            if (x >= 0) unget_byte(context, x);
            if (malformed) *malformed = true;
            return true;
        }
        low = 0x80;
        high = 0xBF;
        c = (c << 6) | ((uint32_t)x & 0x3F);
    }
    *out = (wchar_t)c;
    return true;
}
