// The Linux stand-ins for the operating-system services the program uses:
// console bytes, errors in the Windows numbering, memory regions, threads,
// clocks, processor data and files. Only this module includes system headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------
// Text conversion: wide text is UTF-32 here, the console and paths are UTF-8.
// ---------------------------------------------------------------------------

// Bytes that text needs in UTF-8, terminating zero included. Characters that
// are not Unicode scalar values become U+FFFD.
size_t platform_utf8_size(const wchar_t* text);
// Converts into out (capacity bytes); returns the bytes written, terminator
// included, or 0 when out is too small (nothing useful is left in it then).
size_t platform_utf8_from_wide(const wchar_t* text, char* out, size_t capacity);
// Decodes one UTF-8 sequence from next_byte(); malformed input gives U+FFFD
// (and sets *malformed when given: a typed U+FFFD is well formed), and a byte
// that breaks a sequence is handed back through unget_byte, so it starts the
// next character. Returns false at end of input before the first byte.
bool platform_utf8_decode(int (*next_byte)(void* context), void (*unget_byte)(void* context, int),
                          void* context, wchar_t* out, bool* malformed = nullptr);

// ---------------------------------------------------------------------------
// Console bytes
// ---------------------------------------------------------------------------

bool platform_stdout_is_terminal();
bool platform_stdin_is_terminal();
// Writes all bytes to standard output (loops over short writes and EINTR).
// A closed pipe (EPIPE) ends the process as platform_exit (128 + SIGPIPE)
// does; other errors are ignored as console write errors are.
void platform_write_stdout(const void* bytes, size_t count);
// One byte of standard input, or -1 at end of input (or on a read error).
// Buffered: bytes are fetched a block at a time and handed out one by one.
int platform_stdin_byte();
// Gives back the byte last returned by platform_stdin_byte.
void platform_stdin_unget(int byte);
// One key: raw mode on a terminal (no echo, no line wait), otherwise the next
// byte of the input. -1 at end of input.
int platform_read_key();
// Ends the process at once with code (no destructors, no atexit handlers),
// after restoring the terminal and removing the files registered below.
[[noreturn]] void platform_exit(int code);
// The runtime reports each colour change: at exit a terminal left in a colour
// is reset.
void platform_console_colour_changed(bool normal);

// ---------------------------------------------------------------------------
// The end of the process
// ---------------------------------------------------------------------------

// Every asynchronous signal whose default ends the process (Ctrl-C, Ctrl-\,
// SIGTERM, SIGHUP, SIGALRM, SIGUSR1/2, ...; those ignored when the program
// started stay ignored) and a return from main restore the terminal (colours,
// and the line mode and echo that the wait for a key turns off), remove the
// registered files and end the process, a signal with the code 128 + its
// number. SIGPIPE is ignored: a write to a closed pipe is a write error.
void platform_exit_handlers_install();
// Files (a folder: its files, then itself) that the program is writing and
// that no exit may leave behind. Returns an id for platform_cleanup_forget,
// or -1 when it cannot be recorded (no memory). Removal runs newest first.
int32_t platform_cleanup_add(const wchar_t* path, bool folder);
// The file is finished (renamed into place) or gone: stop tracking it.
void platform_cleanup_forget(int32_t id);
// Holds Ctrl-C and the like on the calling thread for a short step that must
// not stop halfway (a file made and registered, the files of a series
// renamed into place); a held signal ends the process at the release, and an
// end that starts on another thread waits for the release. Nestable.
void platform_exit_signals_hold();
void platform_exit_signals_release();

// ---------------------------------------------------------------------------
// Last error, in the Windows numbering the error texts use
// ---------------------------------------------------------------------------

constexpr uint32_t PLATFORM_ERROR_ACCESS_DENIED = 5;
constexpr uint32_t PLATFORM_ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t PLATFORM_ERROR_WRITE_FAULT = 29;
constexpr uint32_t PLATFORM_ERROR_READ_FAULT = 30;
constexpr uint32_t PLATFORM_ERROR_DISK_FULL = 112;
// Customer-code bit: other errno values never collide with system codes.
constexpr uint32_t PLATFORM_ERROR_ERRNO_BIT = 0x20000000;

uint32_t platform_error_from_errno(int error_number, bool writing);
// The system's reason for a code that carries an errno value ("No such file
// or directory"); empty (0 returned) for the mapped codes and for 0. Returns
// the bytes written, the terminator not counted.
size_t platform_error_reason(uint32_t code, char* out, size_t capacity);
uint32_t platform_last_error();
void platform_set_last_error(uint32_t code);
// Sets the last error from the current errno.
void platform_set_last_error_errno(bool writing);

// ---------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------

// Anonymous private pages that read as zero, or null (last error set);
// regions from 8 MiB up are 2 MiB aligned and asked for transparent huge
// pages. platform_commit_pages commits them.
void* platform_map(uint64_t bytes);
void platform_unmap(void* region, uint64_t bytes);
// The smallest page of x86.
constexpr uint64_t PLATFORM_PAGE_BYTES = 4096;
// Commits every page of a fresh region from platform_map before it returns
// (on several threads when large), so the system and a virtual machine's
// host back every page before the region is used and a shortage shows here
// rather than midway through the work. False (last error "Not Enough
// Memory") when the system cannot back the region. The region reads as zeros.
[[nodiscard]] bool platform_commit_pages(void* region, uint64_t bytes);
// Test hook: the next count commits fail as if the system had no memory left.
void platform_commit_fail_next(uint32_t count);
// Asks for transparent huge pages on the whole 2 MiB pages inside a large
// block not yet written (best effort; nothing happens when refused).
void platform_advise_huge_pages(void* block, uint64_t bytes);
// Gives the C library allocator's free pages back to the system: the free
// blocks of its arena and the free space at the arena's top, which it keeps
// for reuse up to a threshold of its own (raised to the largest block it
// mapped and freed). Every thread of the process allocates in that one arena
// (the main one), so after a run that freed its general-purpose blocks the
// process holds what it held before the run.
void platform_general_memory_trim();
// MemAvailable of /proc/meminfo in bytes; ~0 when it cannot be read.
uint64_t platform_memory_available();
// Physical pages times the page size; 0 when unknown.
uint64_t platform_physical_memory();

// ---------------------------------------------------------------------------
// Threads and processors
// ---------------------------------------------------------------------------

typedef uint32_t (*PlatformThreadRoutine)(void* argument);

// Starts routine(argument) on a new thread with the creator's floating-point
// mode (MXCSR), above normal priority when asked (best effort: a refusal is
// silent). Returns 0 and the handle, or non-zero (last error set).
int platform_thread_create(uintptr_t* handle, PlatformThreadRoutine routine, void* argument,
                           bool above_normal);
// Waits without limit; 0 and the routine's value, or non-zero (last error set).
int platform_thread_join(uintptr_t handle, uint32_t* exit_value);
// Test hook: the next count creations fail as if the system had no threads left.
void platform_thread_fail_next(uint32_t count);
// Test hook, for a process about to fork: ends the idle worker threads and
// returns once the system has let them go, so the child inherits no worker
// that it does not have (a start would wait for it forever).
void platform_thread_end_idle();

// Online processors limited to the process affinity mask (at least 1).
uint32_t platform_logical_processors();

struct PlatformAffinity {
    uint64_t bits[16]; // up to 1024 processors
    bool valid;
};
// Saves the calling thread's mask in saved and pins the thread to the lowest
// processor of it. Returns 0, or non-zero when the mask cannot be read or set.
int platform_pin_to_lowest_processor(PlatformAffinity* saved);
void platform_restore_affinity(const PlatformAffinity* saved);

// The processor's cycle counter and its brand string (48 characters at most;
// empty when the processor reports none).
uint64_t platform_cycle_counter();
void platform_cpu_brand(char out[49]);
// The nominal frequency in MHz from sysfs base_frequency, the "@ x.xxGHz" of
// the brand string or "cpu MHz" of /proc/cpuinfo, in this order; 0 when none
// holds a value (the caller then measures the clock).
uint32_t platform_cpu_nominal_mhz();

// Flush-to-zero and denormals-are-zero on the calling thread (x64 builds).
void platform_set_ftz_daz();

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------

// CLOCK_MONOTONIC in nanoseconds; the performance counter, frequency 10^9.
int64_t platform_monotonic_ns();
constexpr int64_t PLATFORM_COUNTER_FREQUENCY = 1000000000;
// Monotonic milliseconds since the process started.
int64_t platform_process_ms();
// User CPU seconds of the process, plus system time when asked.
double platform_cpu_seconds(bool include_system);
// asctime_r text of the local time into out (26 bytes with the zero).
// Returns 0, or non-zero when the time cannot be formatted.
int platform_local_time_text(char out[32]);

// ---------------------------------------------------------------------------
// Files (paths are wide; descriptors are close-on-exec)
// ---------------------------------------------------------------------------

enum PlatformOpenFlags : uint32_t {
    PLATFORM_OPEN_READ = 1,
    PLATFORM_OPEN_WRITE = 2,
    PLATFORM_OPEN_CREATE = 4,     // create when missing (OPEN_ALWAYS)
    PLATFORM_OPEN_CREATE_NEW = 8, // fail when it exists (O_EXCL)
    PLATFORM_OPEN_TRUNCATE = 16,
    PLATFORM_OPEN_EXCLUSIVE = 32, // share mode 0: flock(LOCK_EX | LOCK_NB)
};

// A descriptor, or -1 with the last error set.
int platform_file_open(const wchar_t* path, uint32_t flags);
// Whole transfers at explicit offsets, looping over short transfers and EINTR.
// Return the bytes moved (fewer only at end of file for reads), or -1.
int64_t platform_file_read_at(int fd, void* buffer, uint64_t bytes, uint64_t offset);
int64_t platform_file_write_at(int fd, const void* buffer, uint64_t bytes, uint64_t offset);
// Reserves the whole size on disk: 0 done, 1 not supported by the file
// system, -1 failed (last error set; ENOSPC is "Disk is Full").
int platform_file_allocate(int fd, uint64_t bytes);
int platform_file_set_size(int fd, uint64_t bytes);
// -1 when unknown.
int64_t platform_file_size(int fd);
int platform_file_close(int fd);
int platform_file_delete(const wchar_t* path);
// A regular file (or anything that is not a directory) at the literal path.
bool platform_file_exists(const wchar_t* path);
bool platform_directory_exists(const wchar_t* path);
// What the literal path names (symbolic links followed): nothing, a regular
// file, a folder, or anything else (a device, a pipe, a socket).
enum PlatformPathKind {
    PLATFORM_PATH_MISSING,
    PLATFORM_PATH_FILE,
    PLATFORM_PATH_FOLDER,
    PLATFORM_PATH_DEVICE,
};
PlatformPathKind platform_path_kind(const wchar_t* path);
// Whether two paths name one folder (one device and inode, whatever the
// spelling: "/", ".", "..", links); the empty path is the current folder.
// False when either cannot be looked up.
bool platform_same_folder(const wchar_t* a, const wchar_t* b);
// Calls each(name, context) for every entry of the folder but "." and "..",
// the names as the system stores them (UTF-8 bytes). 0, or -1 with the last
// error set.
int platform_directory_names(const wchar_t* path, void (*each)(const char* name, void* context),
                             void* context);
// mkdir with mode 0777; 0 when made or already a directory.
int platform_make_directory(const wchar_t* path);
// rename(2): replaces to (a file or a symbolic link itself, never the link's
// target) in one step. 0, or -1 with the last error set.
int platform_file_rename(const wchar_t* from, const wchar_t* to);
// Flushes the stream and asks the system to put its bytes on the disk.
int platform_fsync(FILE* file);
// mkdir that fails when the name exists (last error set); 0 when made.
int platform_make_directory_new(const wchar_t* path);
int platform_remove_directory(const wchar_t* path);
uint32_t platform_process_id();
// fopen with a wide path; null with the last error set. Mode "x" creates
// exclusively, "e" closes on exec.
FILE* platform_fopen(const wchar_t* path, const char* mode);
// A regular file opened for reading as raw bytes ("rb"), never waiting: a
// path that names anything else is not opened at all, and the open itself
// does not wait (O_NONBLOCK: a named pipe without a writer would wait for
// one) and is checked on the descriptor, so nothing put at the path after the
// look-up is read either. *kind is PLATFORM_PATH_FILE with the stream; else
// null with *kind PLATFORM_PATH_FOLDER or PLATFORM_PATH_DEVICE (refused), or
// PLATFORM_PATH_MISSING with the last error set (the open failed).
FILE* platform_fopen_regular(const wchar_t* path, PlatformPathKind* kind);
// 64-bit stream position; 0 on success.
int platform_fseek(FILE* file, uint64_t position);
int64_t platform_ftell(FILE* file);
// The size of the stream's file in bytes; -1 when unknown (last error set).
int64_t platform_stream_size(FILE* file);
