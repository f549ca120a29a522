// The last error of each thread in the Windows numbering, so that the error
// texts of the reports hold on Linux.
#include "platform/platform.h"

#include <cerrno>
#include <cstring>

static thread_local uint32_t last_error = 0;

uint32_t platform_error_from_errno(int e, bool writing) {
    switch (e) {
    case 0:
        return 0;
    case EACCES:
    case EPERM:
        return PLATFORM_ERROR_ACCESS_DENIED;
    case ENOMEM:
        return PLATFORM_ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
        return writing ? PLATFORM_ERROR_WRITE_FAULT : PLATFORM_ERROR_READ_FAULT;
    case ENOSPC:
    case EDQUOT:
        return PLATFORM_ERROR_DISK_FULL;
    default:
        return PLATFORM_ERROR_ERRNO_BIT | (uint32_t)e;
    }
}

uint32_t platform_last_error() {
    return last_error;
}
void platform_set_last_error(uint32_t code) {
    last_error = code;
}
void platform_set_last_error_errno(bool writing) {
    last_error = platform_error_from_errno(errno, writing);
}

size_t platform_error_reason(uint32_t code, char* out, size_t capacity) {
    if (capacity == 0) return 0;
    out[0] = 0;
    if (!(code & PLATFORM_ERROR_ERRNO_BIT) || code == PLATFORM_ERROR_ERRNO_BIT) return 0;
    char buffer[128];
    // The GNU strerror_r: the program never sets a locale, so the texts are
    // the C locale's English ones.
    const char* text = strerror_r((int)(code & ~PLATFORM_ERROR_ERRNO_BIT), buffer, sizeof buffer);
    // glibc's text for a number it does not know is no reason.
    if (strncmp(text, "Unknown error", 13) == 0) return 0;
    size_t n = strlen(text);
    if (n >= capacity) n = capacity - 1;
    memcpy(out, text, n);
    out[n] = 0;
    return n;
}
