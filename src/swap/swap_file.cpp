// One swap file on one swap disk: its generated name, its path, its exclusive
// creation and sizing, its transfers and its deletion.
//
// Creation never touches a file the program did not make: the file is
// created with O_EXCL, so a name already present in a swap folder (a file of
// the user's, or of another run) is reported back as taken and the owner
// tries the next name. From its creation to its deletion the file is on the
// exit's removal list, so a fatal end or Ctrl-C does not leave it behind.
#include <atomic>
#include <cwchar>

#include "platform/platform.h"
#include "runtime/run_state.h"
#include "swap/swap.h"

uint64_t swap_valid_data_warnings = 0;
SwapReadFaultHook swap_read_fault_hook = nullptr;

namespace {

// Candidate names after the first step through the address space by the
// golden-ratio increment (odd, so 2^64 steps pass every value once).
constexpr uint64_t NAME_CANDIDATE_STEP = 0x9E3779B97F4A7C15ull;
constexpr uint32_t NAME_DIGITS = SWAP_FILE_NAME_CHARS - 8;
// Names tried for one owner before the search gives up. A candidate is taken
// only by a file of the user's or of another run, scattered over 2^32 names
// or more, so a few always suffice; every one is taken only where one folder
// is two of the swap disks, the second disk always meeting the first one's
// file.
constexpr uint64_t NAME_ATTEMPTS = 256;

// The warning of a file whose valid data length could not be set is shown
// this many times per process.
constexpr uint64_t VALID_DATA_WARNINGS_SHOWN = 4;

// The report of a failed file operation, then the wait for a key before the
// caller tries again. At the end of input there is no one to press the key:
// the program ends with the message.
void report_retry(const wchar_t* message, const wchar_t* path, bool with_error,
                  const wchar_t* missing_folder = nullptr) {
    console_color_red(1);
    console_print(L"\n");
    console_print(message);
    console_print(L"\n\n");
    console_print_file_line(path);
    if (missing_folder) {
        console_print(L"The swap folder does not exist: ");
        console_print_path(missing_folder);
        console_print(L"\n");
    }
    if (with_error) winerr_print_last();
    console_print(L"\nRe-attempting...\n");
    console_color_normal();
    if (!console_wait_key()) fatal_error(message);
}

void write_digits(wchar_t* name, uint64_t value) {
    for (uint32_t i = 0; i < NAME_DIGITS; i++) {
        uint32_t d = (uint32_t)(value & 15);
        name[3 + NAME_DIGITS - i] = (wchar_t)(d < 10 ? L'0' + d : L'a' + d - 10);
        value >>= 4;
    }
}

void held_add(uint64_t bytes) {
    const uint64_t held = swap_bytes_held.fetch_add(bytes) + bytes;
    uint64_t peak = swap_bytes_peak.load();
    while (held > peak && !swap_bytes_peak.compare_exchange_weak(peak, held)) {
    }
}

void warn_valid_data() {
    uint64_t n = std::atomic_ref<uint64_t>(swap_valid_data_warnings).fetch_add(1);
    if (n >= VALID_DATA_WARNINGS_SHOWN) return;
    console_print(L"\n");
    console_print_warning(L"SetFileValidData() has failed. Expect performance degradation.");
    console_print(L"\n");
    if (n == VALID_DATA_WARNINGS_SHOWN - 1) {
        console_print_warning(L"Further messages for this warning will be suppressed.");
        console_print(L"\n\n");
    }
}

// Size first, then reserve the blocks (the valid data length): a full disk
// shows here as "Disk is Full" and is retried after a key.
void size_file(SwapFile* file, uint64_t size, const wchar_t* path) {
    for (;;) {
        if (platform_file_set_size(file->handle, size) != 0) {
            report_retry(L"Unable to allocate swap file.", path, true);
            continue;
        }
        int r = platform_file_allocate(file->handle, size);
        if (r == 0) return;
        if (r == 1) {
            warn_valid_data();
            return;
        }
        report_retry(L"Unable to allocate swap file.", path, true);
    }
}

// A failed or short transfer: the last error says why; a short one (the file
// shorter than the program made it) reads as the Windows fault itself.
void report_fault(SwapFile* file, bool writing, int64_t moved) {
    if (moved >= 0)
        platform_set_last_error(writing ? PLATFORM_ERROR_WRITE_FAULT : PLATFORM_ERROR_READ_FAULT);
    report_retry(writing ? L"Write Fault" : L"Read Fault", file->path, true);
}

// The whole transfer in requests of at most SWAP_IO_MAX_CALL_BYTES, repeated
// from its start after a fault (the buffer still holds, or still awaits,
// every byte).
void transfer(SwapFile* file, uint64_t offset, void* buffer, uint64_t bytes, bool writing) {
    for (;;) {
        uint64_t done = 0;
        int64_t moved = 0;
        while (done < bytes) {
            uint64_t want = bytes - done;
            if (want > SWAP_IO_MAX_CALL_BYTES) want = SWAP_IO_MAX_CALL_BYTES;
            char* at = (char*)buffer + done;
            if (!writing && swap_read_fault_hook && swap_read_fault_hook()) {
                moved = 0;
                break;
            }
            moved = writing ? platform_file_write_at(file->handle, at, want, offset + done)
                            : platform_file_read_at(file->handle, at, want, offset + done);
            if (moved != (int64_t)want) break;
            done += want;
        }
        if (done == bytes) return;
        report_fault(file, writing, moved);
    }
}

} // namespace

wchar_t* swap_file_name_make(Heap* heap) {
    wchar_t* name = (wchar_t*)heap_alloc(heap, SWAP_FILE_NAME_CHARS * sizeof(wchar_t), 8);
    name[0] = L't';
    name[1] = L'q';
    name[2] = L'x';
    name[3] = L'_';
    name[4 + NAME_DIGITS] = L'.';
    name[5 + NAME_DIGITS] = L's';
    name[6 + NAME_DIGITS] = L'f';
    name[7 + NAME_DIGITS] = 0;
    swap_file_name_candidate(name, 0);
    return name;
}

void swap_file_name_candidate(wchar_t* name, uint64_t attempt) {
    write_digits(name, (uint64_t)(uintptr_t)name + attempt * NAME_CANDIDATE_STEP);
}

void swap_file_path_make(Heap* heap, WideTextBuffer* path, const wchar_t* disk,
                         const wchar_t* name) {
    text_wide_init(heap, path);
    text_wide_append_folder(heap, path, disk);
    text_wide_append_str(heap, path, name);
    text_wide_append_char(heap, path, 0);
}

uint32_t swapio_file_open(Heap* heap, SwapFile* file, uint64_t size, const wchar_t* path) {
    file->keep = 0;
    const uint32_t flags = PLATFORM_OPEN_READ | PLATFORM_OPEN_WRITE | PLATFORM_OPEN_CREATE_NEW |
                           PLATFORM_OPEN_EXCLUSIVE;
    for (;;) {
        // Held signals: a Ctrl-C between the creation and the registration
        // would leave the file behind.
        platform_exit_signals_hold();
        int fd = platform_file_open(path, flags);
        if (fd >= 0) file->cleanup_id = platform_cleanup_add(path, false);
        platform_exit_signals_release();
        if (fd >= 0) {
            file->handle = fd;
            break;
        }
        // The reason of the failed creation, before the checks below replace
        // it with their own.
        const uint32_t error = winerr_last();
        if (platform_file_exists(path) || platform_directory_exists(path)) return 1;
        // A swap folder removed during the run is named, so the user knows
        // what to make again before the retry.
        size_t cut = std::wcslen(path);
        while (cut > 0 && path[cut - 1] != L'/') cut--;
        wchar_t* folder = nullptr;
        if (cut > 1) {
            folder = (wchar_t*)heap_alloc(nullptr, cut * sizeof(wchar_t), 8);
            std::wmemcpy(folder, path, cut - 1);
            folder[cut - 1] = 0;
            if (platform_directory_exists(folder)) {
                heap_free(folder);
                folder = nullptr;
            }
        }
        winerr_set_last(error);
        report_retry(L"Unable to create file.", path, true, folder);
        heap_free(folder);
    }
    size_t n = std::wcslen(path) + 1;
    file->path = (wchar_t*)heap_alloc(heap, n * sizeof(wchar_t), 8);
    std::wmemcpy(file->path, path, n);
    size_file(file, size, path);
    file->bytes = size;
    held_add(size);
    return 0;
}

void swapio_file_close(SwapFile* file) {
    if (!file) return;
    while (platform_file_close(file->handle) != 0)
        report_retry(L"Unable to close file.", file->path, true);
    if (file->keep == 0) {
        // A file already gone with its folder needs no deleting.
        while (platform_file_delete(file->path) != 0 && platform_path_kind(file->path) != PLATFORM_PATH_MISSING)
            report_retry(L"Unable to delete file.", file->path, false);
        platform_cleanup_forget(file->cleanup_id);
        file->cleanup_id = -1;
    }
    swap_bytes_held -= file->bytes;
    heap_free(file->path);
}

void swap_files_close(SwapFile* files, uint64_t count) {
    for (uint64_t j = 0; j < count; j++)
        swapio_file_close(&files[j]);
}

namespace {

// The files of one owner under its name, disk 0 first. Returns count when
// all are open, else the disk that already holds a file of that name
// (nothing left open).
uint64_t open_files(Heap* heap, SwapFile* files, uint64_t count, const wchar_t* name,
                    uint64_t bytes, const SwapDiskList* disks) {
    for (uint64_t j = 0; j < count; j++) {
        WideTextBuffer path;
        swap_file_path_make(heap, &path, swap_disk_path(disks, (uint32_t)j), name);
        uint32_t taken = swapio_file_open(heap, &files[j], bytes, path.data);
        text_release(&path);
        if (taken) {
            swap_files_close(files, j);
            return j;
        }
    }
    return count;
}

} // namespace

void swap_files_open(Heap* heap, SwapFile* files, uint64_t count, wchar_t* name, uint64_t bytes,
                     const SwapDiskList* disks) {
    for (uint64_t attempt = 1;; attempt++) {
        const uint64_t taken = open_files(heap, files, count, name, bytes, disks);
        if (taken == count) return;
        if (attempt == NAME_ATTEMPTS) {
            WideTextBuffer path;
            swap_file_path_make(nullptr, &path, swap_disk_path(disks, (uint32_t)taken), name);
            fatal_file_error(L"Unable to create swap file: every name tried is taken.\n"
                             L"Are two swap disks the same folder?",
                             path.data, false);
        }
        swap_file_name_candidate(name, attempt);
    }
}

uint32_t swap_disk_count(const SwapDiskList* disks) {
    return disks && disks->count ? disks->count : 1;
}

const wchar_t* swap_disk_path(const SwapDiskList* disks, uint32_t index) {
    return disks && disks->count ? disks->paths[index] : L"";
}

std::atomic<uint64_t> swap_bytes_read{0};
std::atomic<uint64_t> swap_bytes_written{0};
std::atomic<uint64_t> swap_bytes_held{0};
std::atomic<uint64_t> swap_bytes_peak{0};

void swap_bytes_peak_reset() {
    swap_bytes_peak = swap_bytes_held.load();
}

void swapio_file_read(SwapFile* file, uint64_t offset, void* destination, uint64_t bytes) {
    transfer(file, offset, destination, bytes, false);
    swap_bytes_read += bytes;
}

void swapio_file_write(SwapFile* file, uint64_t offset, const void* source, uint64_t bytes) {
    transfer(file, offset, const_cast<void*>(source), bytes, true);
    swap_bytes_written += bytes;
}
