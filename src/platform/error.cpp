// The last error of each thread in the Windows numbering, so that the error
// texts of the reports hold on Linux.
#include "platform/platform.h"

#include <cerrno>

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
