// Fatal ends and the reports around a failure. A fatal end flushes the
// console and leaves with _exit from whichever thread it happens on: no
// destructor runs while other threads still compute.
#include "runtime/runtime.h"
#include "runtime/internal.h"
#include "platform/platform.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex fatal_mutex; // taken once, by the thread that ends the process
thread_local bool fatal_owner = false;
} // namespace

void fatal_enter() {
    if (fatal_owner) return;
    // The console first, always in this order: the report is never broken by
    // another thread's text, and a thread that holds the console while it
    // fails cannot wait on a thread that waits for the console.
    console_lock();
    fatal_mutex.lock(); // a second failing thread waits here for the exit
    fatal_owner = true;
}

void fatal_exit_now(uint32_t code) {
    fflush(stdout);
    fflush(stderr);
    platform_exit(runtime_exit_code(code));
}

void fatal_pause_exit(uint32_t code) {
    fatal_enter();
    console_wait_key();
    fatal_exit_now(code);
}

void fatal_error(const wchar_t* message) {
    fatal_enter();
    console_print(L"\n\n");
    console_color_red(1);
    console_print(message);
    console_color_normal();
    console_print(L"\n\n");
    fatal_pause_exit(1);
}

void fatal_allocation_failure() {
    fatal_error(L"Memory Allocation Failure.");
}

static const wchar_t* const ASSERTION_ADVICE =
    L"If this error shows up consistantly with the current options,\n"
    L"please report it as a bug.\n"
    L"\n"
    L"If this error comes and goes with the current options,\n"
    L"please check your hardware for reliability issues.\n"
    L"Are you overclocking?\n"
    L"\n"
    L"Terminating Program...\n";

void fatal_assertion(const wchar_t* category, const wchar_t* module, const wchar_t* message) {
    fatal_enter();
    console_print(L"\n\n");
    console_print(L"FATAL ERROR: Assertion Failure");
    console_print(L"\n\n");
    console_print(category);
    console_print(module);
    console_print(L"\n\n");
    console_print(message);
    console_print(L"\n\n\n");
    console_print(ASSERTION_ADVICE);
    fatal_pause_exit(1);
}

void fatal_hardware_error() {
    fatal_enter();
    console_print(L"\n\n\n\n");
    console_print(L"HARDWARE ERROR DETECTED:\n"
                  L"An error has been detected.\n"
                  L"No attempt will made to correct it because ECC is disabled.\n"
                  L"\n"
                  L"Please check your hardware. :)");
    console_print(L"\n\n");
    fatal_pause_exit(1);
}

void fatal_report_attempt(int32_t attempt) {
    static const wchar_t* const LINES[3][2] = {
        {L"Multiplication Failure:", L"Re-attempting with same parameters..."},
        {L"Second Attempt Failed: Possible Software Bug.",
         L"Re-attempting with different parameters..."},
        {L"Third Attempt Failed: Unable to determine cause of error.", L"Terminating Program..."},
    };
    if (attempt == 3) fatal_enter();
    console_print(L"\n\n");
    if (attempt < 1 || attempt > 3) return;
    console_color_red(1);
    console_print(LINES[attempt - 1][0]);
    console_print(L"\n");
    console_print(LINES[attempt - 1][1]);
    console_print(L"\n");
    console_color_normal();
    if (attempt == 3) fatal_pause_exit(1);
}

uint32_t winerr_last() {
    return platform_last_error();
}
void winerr_set_last(uint32_t code) {
    platform_set_last_error(code);
}

const wchar_t* winerr_text(uint32_t code) {
    switch (code) {
    case 5:
        return L"Access Denied";
    case 8:
    case 14:
        return L"Not Enough Memory";
    case 23:
        return L"Cyclic Redundancy Check - Possible Hardware Failure";
    case 29:
        return L"Write Fault";
    case 30:
        return L"Read Fault";
    case 39:
    case 112:
        return L"Disk is Full";
    default:
        // Unmapped codes carry the errno value in their low bits.
        return L"Unknown Error, See:\nhttps://man7.org/linux/man-pages/man3/errno.3.html";
    }
}

void winerr_print_last() {
    uint32_t code = platform_last_error();
    // A system error without a Windows number of its own is shown as the
    // system gives it: its own number and its reason, with the unknown-code
    // text only where the system knows no reason either.
    if ((code & PLATFORM_ERROR_ERRNO_BIT) && code != PLATFORM_ERROR_ERRNO_BIT) {
        char reason[128];
        console_print(L"System Error Code: ");
        console_printf("%u", code & ~PLATFORM_ERROR_ERRNO_BIT);
        console_print(L"    ");
        if (platform_error_reason(code, reason, sizeof reason) > 0) console_printf("%s", reason);
        else console_print(winerr_text(code));
        console_print(L"\n");
        return;
    }
    console_print(L"Windows Error Code: ");
    console_printf("%u", code);
    console_print(L"    ");
    console_print(winerr_text(code));
    console_print(L"\n");
}

void console_print_file_line(const wchar_t* path) {
    console_print(L"File: ");
    console_print_path(path);
    console_print(L"\n");
}

void fatal_file_error(const wchar_t* message, const wchar_t* path, bool with_error) {
    fatal_files_error(message, path, nullptr, with_error);
}

void fatal_files_error(const wchar_t* message, const wchar_t* path, const wchar_t* named,
                       bool with_error) {
    fatal_enter();
    console_print(L"\n\n");
    console_color_red(1);
    console_print(message);
    console_print(L"\n");
    console_print_file_line(path);
    if (named) {
        console_print(L"Named file: ");
        console_print_path(named);
        console_print(L"\n");
    }
    if (with_error) {
        console_print(L"\n");
        winerr_print_last();
    }
    console_color_normal();
    console_print(L"\n");
    fatal_pause_exit(1);
}

static void refuse_kind(PlatformPathKind kind, const wchar_t* path) {
    switch (kind) {
    case PLATFORM_PATH_FOLDER:
        fatal_file_error(L"The path names a folder, not a file.", path, false);
    case PLATFORM_PATH_DEVICE:
        fatal_file_error(L"The path names a device or other special file, not a file.", path, false);
    default:
        return;
    }
}

void file_refuse_non_regular(const wchar_t* path) {
    refuse_kind(platform_path_kind(path), path);
}

FILE* file_open_regular(const wchar_t* path) {
    PlatformPathKind kind;
    FILE* f = platform_fopen_regular(path, &kind);
    refuse_kind(kind, path);
    return f;
}

int file_seek_checked(FILE* file, uint64_t position) {
    if (platform_fseek(file, position) != 0) fatal_error(L"Error Reading File.");
    return 0;
}

int file_close_checked(FILE* file) {
    if (fclose(file) != 0) fatal_error(L"Unable to close file.");
    return 0;
}
