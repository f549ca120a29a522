// Files that take their final name only when complete. Every file the program
// writes is made as a temporary file beside its final name (same folder, so
// the rename stays on one file system), created exclusively so that nothing
// already there is opened or cut, and registered for removal at any exit.
// Closing syncs it to the disk, and one rename puts it in place: an earlier
// file of that name stays whole until then, and a symbolic link there is
// replaced by the new file, its target never written.
//
//   final    dir/Pi - Dec - Chudnovsky.txt
//   staged   dir/.Pi - Dec - Chudnovsky.txt.<pid>-<n>.tmp
//
// A series of block files is made in a staged folder the same way and moved
// into place with its folder when it is complete. The blocks of an earlier
// series it replaces wait in a folder named the same way, which no exit
// removes, until the new blocks are all in place.
#include <atomic>
#include <cerrno>
#include <cwchar>

#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

// Names longer than this many characters are replaced by "tessary" in the
// staged name, which keeps it inside the 255-byte limit of a file name.
constexpr size_t STAGED_NAME_KEEP_CHARS = 60;
// Exclusive creation retries with the next number when a name is taken.
constexpr uint32_t STAGED_NAME_ATTEMPTS = 100;
constexpr uint32_t ERROR_EXISTS = PLATFORM_ERROR_ERRNO_BIT | EEXIST;

std::atomic<uint32_t> staged_counter{0};

// dir/.name.<pid>-<n>.tmp for the final path dir/name.
wchar_t* staged_name(const wchar_t* final_path) {
    size_t n = std::wcslen(final_path);
    size_t base = n;
    while (base > 0 && final_path[base - 1] != L'/')
        base--;
    WideTextBuffer name;
    text_wide_init(nullptr, &name);
    for (size_t i = 0; i < base; i++)
        text_wide_append_char(nullptr, &name, final_path[i]);
    text_wide_append_char(nullptr, &name, L'.');
    if (n - base <= STAGED_NAME_KEEP_CHARS && n > base)
        text_wide_append_str(nullptr, &name, final_path + base);
    else
        text_wide_append_str(nullptr, &name, L"tessary");
    text_wide_append_char(nullptr, &name, L'.');
    text_append_u32_wide(nullptr, &name, platform_process_id());
    text_wide_append_char(nullptr, &name, L'-');
    text_append_u32_wide(nullptr, &name, staged_counter.fetch_add(1));
    text_wide_append_str(nullptr, &name, L".tmp");
    text_wide_append_char(nullptr, &name, 0);
    return name.data;
}

// Makes a new name beside final_path with make(name), which must create it
// exclusively (true on success), and registers it for removal at exit unless
// cleanup_id is null. Made, then registered, with Ctrl-C held: a name that
// turns out to be taken is never registered, so an exit never removes
// anything the program did not make. Returns the name, or null with the last
// error set.
template <typename Make>
wchar_t* staged_make(const wchar_t* final_path, bool folder, int32_t* cleanup_id, Make make) {
    for (uint32_t attempt = 0; attempt < STAGED_NAME_ATTEMPTS; attempt++) {
        wchar_t* temp = staged_name(final_path);
        platform_exit_signals_hold();
        bool made = make(temp);
        uint32_t error = platform_last_error();
        if (made && cleanup_id) *cleanup_id = platform_cleanup_add(temp, folder);
        platform_exit_signals_release();
        if (made) return temp;
        heap_free(temp);
        platform_set_last_error(error);
        if (error != ERROR_EXISTS) break;
    }
    return nullptr;
}

} // namespace

int staged_file_create(StagedFile* f, const wchar_t* final_path) {
    f->stream = nullptr;
    f->cleanup_id = -1;
    f->temp_path = staged_make(final_path, false, &f->cleanup_id, [&](const wchar_t* temp) {
        f->stream = platform_fopen(temp, "wbxe");
        return f->stream != nullptr;
    });
    return f->temp_path ? 0 : -1;
}

int staged_file_close(StagedFile* f) {
    int synced = platform_fsync(f->stream);
    uint32_t error = platform_last_error();
    int closed = std::fclose(f->stream);
    f->stream = nullptr;
    if (synced != 0) {
        platform_set_last_error(error);
        return -1;
    }
    if (closed != 0) {
        platform_set_last_error_errno(true);
        return -1;
    }
    return 0;
}

int staged_file_publish(StagedFile* f, const wchar_t* final_path) {
    if (platform_file_rename(f->temp_path, final_path) != 0) return -1;
    platform_cleanup_forget(f->cleanup_id);
    heap_free(f->temp_path);
    f->temp_path = nullptr;
    f->cleanup_id = -1;
    return 0;
}

void staged_file_discard(StagedFile* f) {
    if (f->stream) std::fclose(f->stream);
    f->stream = nullptr;
    if (f->temp_path) {
        platform_file_delete(f->temp_path);
        platform_cleanup_forget(f->cleanup_id);
        heap_free(f->temp_path);
    }
    f->temp_path = nullptr;
    f->cleanup_id = -1;
}

static int folder_create(StagedFolder* d, const wchar_t* final_path, bool removed_at_exit) {
    d->cleanup_id = -1;
    d->temp_path =
        staged_make(final_path, true, removed_at_exit ? &d->cleanup_id : nullptr,
                    [](const wchar_t* temp) { return platform_make_directory_new(temp) == 0; });
    return d->temp_path ? 0 : -1;
}

int staged_folder_create(StagedFolder* d, const wchar_t* final_path) {
    return folder_create(d, final_path, true);
}

int staged_folder_create_kept(StagedFolder* d, const wchar_t* final_path) {
    return folder_create(d, final_path, false);
}

static void staged_folder_forget(StagedFolder* d) {
    platform_cleanup_forget(d->cleanup_id);
    heap_free(d->temp_path);
    d->temp_path = nullptr;
    d->cleanup_id = -1;
}

int staged_folder_publish(StagedFolder* d, const wchar_t* final_path) {
    // rename(2) moves a folder over a missing or empty one in one step; a
    // folder that holds files (an earlier series) refuses it.
    if (platform_file_rename(d->temp_path, final_path) == 0) {
        staged_folder_forget(d);
        return 0;
    }
    uint32_t error = platform_last_error();
    if (platform_directory_exists(final_path)) return 1;
    platform_set_last_error(error);
    return -1;
}

void staged_folder_release(StagedFolder* d) {
    if (!d->temp_path) return;
    platform_remove_directory(d->temp_path);
    staged_folder_forget(d);
}
