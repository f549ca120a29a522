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

bool platform_utf8_decode(int (*next_byte)(void*), void* context, wchar_t* out) {
    int b = next_byte(context);
    if (b < 0) return false;
    if (b < 0x80) {
        *out = (wchar_t)b;
        return true;
    }
    int extra;
    uint32_t c;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = (uint32_t)b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = (uint32_t)b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = (uint32_t)b & 0x07;
    } else {
        *out = (wchar_t)0xFFFD;
        return true;
    }
    for (int i = 0; i < extra; ++i) {
        int x = next_byte(context);
        if (x < 0 || (x & 0xC0) != 0x80) {
            // A truncated or malformed sequence reads as one U+FFFD.
            *out = (wchar_t)0xFFFD;
            return true;
        }
        c = (c << 6) | ((uint32_t)x & 0x3F);
    }
    *out = (wchar_t)c;
    return true;
}
