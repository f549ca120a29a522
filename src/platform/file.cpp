// Files with wide paths: descriptors for the swap files, streams for the
// digit and validation files. Transfers name their offset explicitly.
#define _FILE_OFFSET_BITS 64
#include "platform/platform.h"
#include "platform/internal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Linux moves at most 0x7FFFF000 bytes per call; larger requests loop.
static const uint64_t TRANSFER_CHUNK = 0x7FFFF000u;

// Paths are converted into a heap copy: a path may be longer than any fixed
// buffer the caller would think of.
char* platform_path_utf8(const wchar_t* path) {
    size_t n = platform_utf8_size(path);
    char* p = (char*)malloc(n);
    // Null means no memory; otherwise the caller owns the copy and must free it.
    if (!p) return nullptr;
    platform_utf8_from_wide(path, p, n);
    return p;
}

// Returns a descriptor, or -1 with this thread's last error set.
int platform_file_open(const wchar_t* path, uint32_t flags) {
    char* p = platform_path_utf8(path);
    if (!p) {
        platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    int mode = O_CLOEXEC;
    bool rd = flags & PLATFORM_OPEN_READ, wr = flags & PLATFORM_OPEN_WRITE;
    mode |= rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY;
    if (flags & PLATFORM_OPEN_CREATE) mode |= O_CREAT;
    // O_EXCL makes the open fail when the path already exists, so success proves that this call
    // made the file.
    if (flags & PLATFORM_OPEN_CREATE_NEW) mode |= O_CREAT | O_EXCL;
    if (flags & PLATFORM_OPEN_TRUNCATE) mode |= O_TRUNC;
    int fd;
    do {
        fd = open(p, mode, 0666);
    } while (fd < 0 && errno == EINTR);
    free(p);
    if (fd < 0) {
        platform_set_last_error_errno(wr);
        return -1;
    }
    // LOCK_NB fails at once instead of waiting. The lock is advisory: it bars only those who also
    // ask for it, and it lasts as long as the open file does.
    if ((flags & PLATFORM_OPEN_EXCLUSIVE) && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Another process holds it: the Windows sharing violation reads as
        // access denied in the error texts.
        platform_set_last_error(PLATFORM_ERROR_ACCESS_DENIED);
        close(fd);
        return -1;
    }
    return fd;
}

// Returns the bytes read, fewer than asked when the file ends first, or -1 on an error. pread
// leaves the descriptor's own position alone.
int64_t platform_file_read_at(int fd, void* buffer, uint64_t bytes, uint64_t offset) {
    uint64_t done = 0;
    while (done < bytes) {
        // A request of 5368709120 bytes goes as two chunks of 2147479552 and a last one of
        // 1073750016, if no call comes up short.
        uint64_t want = bytes - done < TRANSFER_CHUNK ? bytes - done : TRANSFER_CHUNK;
        ssize_t r = pread(fd, (char*)buffer + done, (size_t)want, (off_t)(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            platform_set_last_error_errno(false);
            return -1;
        }
        // End of file: without this the loop would never finish, as done no longer grows.
        if (r == 0) break;
        done += (uint64_t)r;
    }
    return (int64_t)done;
}

// Returns the full count or -1, never a short count. After -1 a part of the data may already be in
// the file.
int64_t platform_file_write_at(int fd, const void* buffer, uint64_t bytes, uint64_t offset) {
    uint64_t done = 0;
    while (done < bytes) {
        uint64_t want = bytes - done < TRANSFER_CHUNK ? bytes - done : TRANSFER_CHUNK;
        ssize_t w = pwrite(fd, (const char*)buffer + done, (size_t)want, (off_t)(offset + done));
        if (w < 0) {
            if (errno == EINTR) continue;
            platform_set_last_error_errno(true);
            return -1;
        }
        // A zero return makes no progress, so it is reported as a full disk instead of being
        // retried for ever.
        if (w == 0) {
            platform_set_last_error(PLATFORM_ERROR_DISK_FULL);
            return -1;
        }
        done += (uint64_t)w;
    }
    return (int64_t)done;
}

// Returns 0 when the space is reserved, 1 when the file system or kernel cannot reserve any, and
// -1 on an error. Mode 0 also extends a shorter file to the given size.
int platform_file_allocate(int fd, uint64_t bytes) {
    // fallocate rejects a length of zero with EINVAL, so nothing to reserve counts as success.
    if (bytes == 0) return 0;
    int e;
    do {
        e = fallocate(fd, 0, 0, (off_t)bytes) == 0 ? 0 : errno;
    } while (e == EINTR);
    if (e == 0) return 0;
    // No last error is set here: the caller must tell 1 from -1.
    if (e == EOPNOTSUPP || e == ENOSYS) return 1;
    platform_set_last_error(platform_error_from_errno(e, true));
    return -1;
}

// Cuts a longer file. A shorter one grows by a range that reads as zeros, which does not reserve
// disk space as platform_file_allocate does.
int platform_file_set_size(int fd, uint64_t bytes) {
    if (ftruncate(fd, (off_t)bytes) != 0) {
        platform_set_last_error_errno(true);
        return -1;
    }
    return 0;
}

int64_t platform_file_size(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        platform_set_last_error_errno(false);
        return -1;
    }
    return (int64_t)st.st_size;
}

int platform_file_close(int fd) {
    // Linux has released the descriptor even when close reports EINTR. A second close could hit a
    // descriptor that another thread has just been given, so there is no retry.
    if (close(fd) != 0 && errno != EINTR) {
        platform_set_last_error_errno(true);
        return -1;
    }
    return 0;
}

int platform_file_delete(const wchar_t* path) {
    char* p = platform_path_utf8(path);
    if (!p) return -1;
    int r = unlink(p);
    if (r != 0) platform_set_last_error_errno(true);
    free(p);
    return r == 0 ? 0 : -1;
}

// stat follows symbolic links, so the callers judge the target and not the link.
static int path_stat(const wchar_t* path, struct stat* st) {
    char* p = platform_path_utf8(path);
    if (!p) return -1;
    int r = stat(p, st);
    if (r != 0) platform_set_last_error_errno(false);
    free(p);
    return r;
}

// Anything but a folder counts, a device or a pipe too. A failed lookup gives false.
bool platform_file_exists(const wchar_t* path) {
    struct stat st;
    return path_stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool platform_directory_exists(const wchar_t* path) {
    struct stat st;
    return path_stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Names go to the callback as the raw bytes of the folder entry, in the order readdir gives them.
// After -1 from a read error, some names may already have been handed over.
int platform_directory_names(const wchar_t* path, void (*each)(const char* name, void* context),
                             void* context) {
    char* p = platform_path_utf8(path);
    if (!p) {
        platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    DIR* d = opendir(p);
    free(p);
    if (!d) {
        platform_set_last_error_errno(false);
        return -1;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call because the callback may leave a value in it.
    errno = 0;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            each(e->d_name, context);
        errno = 0;
    }
    // Saved because closedir may change errno.
    int failed = errno;
    closedir(d);
    if (failed) {
        errno = failed;
        platform_set_last_error_errno(false);
        return -1;
    }
    return 0;
}

// Whatever is neither a regular file nor a folder is classed as a device, including pipes and
// sockets.
static PlatformPathKind kind_of_mode(mode_t mode) {
    if (S_ISREG(mode)) return PLATFORM_PATH_FILE;
    return S_ISDIR(mode) ? PLATFORM_PATH_FOLDER : PLATFORM_PATH_DEVICE;
}

// Any failed lookup reads as missing, even one refused for lack of permission.
PlatformPathKind platform_path_kind(const wchar_t* path) {
    struct stat st;
    if (path_stat(path, &st) != 0) return PLATFORM_PATH_MISSING;
    return kind_of_mode(st.st_mode);
}

// Device and inode together identify a folder however its path is spelled: "data" and "./data"
// match. An empty path stands for the current folder.
bool platform_same_folder(const wchar_t* a, const wchar_t* b) {
    struct stat x, y;
    return path_stat(a[0] ? a : L".", &x) == 0 && path_stat(b[0] ? b : L".", &y) == 0 &&
           S_ISDIR(x.st_mode) && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

int platform_make_directory(const wchar_t* path) {
    char* p = platform_path_utf8(path);
    if (!p) return -1;
    int r = mkdir(p, 0777);
    // Kept before free and the folder check below, which may change errno.
    int e = errno;
    free(p);
    if (r == 0) return 0;
    // mkdir gives EEXIST for a plain file of that name too, so only an existing folder counts as
    // success.
    if (e == EEXIST && platform_directory_exists(path)) return 0;
    platform_set_last_error(platform_error_from_errno(e, true));
    return -1;
}

FILE* platform_fopen(const wchar_t* path, const char* mode) {
    char* p = platform_path_utf8(path);
    if (!p) {
        platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    FILE* f = fopen(p, mode);
    bool writing = mode[0] != 'r';
    if (!f) platform_set_last_error_errno(writing);
    free(p);
    return f;
}

// Returns a stream the caller must close, or null. With null, kind is folder or device when the
// path was refused for what it is, and missing for every other failure, such as no memory or a
// denied open.
FILE* platform_fopen_regular(const wchar_t* path, PlatformPathKind* kind) {
    // Looked up first, so that no device is ever opened (an open can act on
    // one); then checked again on what the open gave.
    *kind = platform_path_kind(path);
    if (*kind == PLATFORM_PATH_FOLDER || *kind == PLATFORM_PATH_DEVICE) return nullptr;
    *kind = PLATFORM_PATH_MISSING;
    char* p = platform_path_utf8(path);
    if (!p) {
        platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    int fd;
    do {
        // Should a pipe or terminal take the path's place after the lookup, O_NONBLOCK keeps the
        // open from waiting for a writer and O_NOCTTY keeps the terminal from becoming the
        // controlling one.
        fd = open(p, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    free(p);
    if (fd < 0) {
        platform_set_last_error_errno(false);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        platform_set_last_error_errno(false);
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *kind = kind_of_mode(st.st_mode);
        close(fd);
        return nullptr;
    }
    // O_NONBLOCK stays: it does not change reads of a regular file.
    FILE* f = fdopen(fd, "rb");
    // fdopen takes over the descriptor only on success, so here it must be closed by hand.
    if (!f) {
        platform_set_last_error_errno(false);
        close(fd);
        return nullptr;
    }
    *kind = PLATFORM_PATH_FILE;
    return f;
}

int platform_fseek(FILE* file, uint64_t position) {
    // off_t is signed: a larger position would turn negative in the cast.
    if (position > (uint64_t)INT64_MAX) return -1;
    return fseeko(file, (off_t)position, SEEK_SET) == 0 ? 0 : -1;
}

int64_t platform_ftell(FILE* file) {
    return (int64_t)ftello(file);
}

// Leaves the stream's position alone. Written bytes still in the stream's buffer are not counted
// until they are flushed.
int64_t platform_stream_size(FILE* file) {
    return platform_file_size(fileno(file));
}

int platform_file_rename(const wchar_t* from, const wchar_t* to) {
    char* a = platform_path_utf8(from);
    char* b = platform_path_utf8(to);
    int r = -1;
    if (a && b) {
        // An existing destination file is replaced in one step. A move to another file system
        // fails.
        r = rename(a, b);
        if (r != 0) platform_set_last_error_errno(true);
    } else {
        platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
    }
    // free accepts null, so this one exit also serves when only one of the two conversions
    // succeeded.
    free(a);
    free(b);
    return r == 0 ? 0 : -1;
}

int platform_fsync(FILE* file) {
    // fsync covers only what the kernel already has, so the stream's own buffer must go first.
    if (fflush(file) != 0) {
        platform_set_last_error_errno(true);
        return -1;
    }
    // A file that cannot be synced (a pipe, some network mounts) has nothing
    // more to give; only real write errors fail here.
    if (fsync(fileno(file)) != 0 && errno != EINVAL && errno != EROFS) {
        platform_set_last_error_errno(true);
        return -1;
    }
    return 0;
}

// Unlike platform_make_directory, an existing folder is a failure here, so success tells the
// caller that the folder is its own.
int platform_make_directory_new(const wchar_t* path) {
    char* p = platform_path_utf8(path);
    if (!p) {
        platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    int r = mkdir(p, 0777);
    if (r != 0) platform_set_last_error_errno(true);
    free(p);
    return r == 0 ? 0 : -1;
}

int platform_remove_directory(const wchar_t* path) {
    char* p = platform_path_utf8(path);
    if (!p) return -1;
    // rmdir removes only an empty folder; its files must be deleted first.
    int r = rmdir(p);
    if (r != 0) platform_set_last_error_errno(true);
    free(p);
    return r == 0 ? 0 : -1;
}

uint32_t platform_process_id() {
    return (uint32_t)getpid();
}
