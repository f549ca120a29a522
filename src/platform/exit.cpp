// The end of the process. However it ends (main returns, a fatal end on any
// thread, Ctrl-C, Ctrl-\, a closed terminal, kill, a closed output pipe), the
// terminal gets its colours and its line mode back and the files the program
// had not finished are removed, so a half-written file never lies beside, or
// in place of, a finished one.
//
// Every catchable signal whose default action ends the process, apart from
// the faults of the program itself (SIGSEGV and the like), ends it from a
// handler, which may run on any thread at any moment; it uses only
// async-signal-safe calls. SIGPIPE is ignored instead: a write to a closed
// pipe fails with EPIPE like any write error, and a console whose reader has
// gone ends the program through platform_exit (console.cpp). The list of
// files to remove is guarded by a spin flag that is only ever held with the
// exit signals blocked on the holding thread, so the handler never waits for
// its own thread; it may wait for another thread's short update.
//
// A held step (a file made, then registered) blocks the signals on its own
// thread only: the kernel then hands a signal to any other thread, whose
// handler would remove the registered files while the held step's file is
// made but not yet registered, and leave it behind. So an end first closes
// the door (`ending`: no held step begins after it) and then waits for the
// held steps already under way; a step counts itself in `holders` before it
// looks at `ending`, and the end sets `ending` before it reads `holders`,
// so with sequentially consistent atomics one of the two always sees the
// other.
#include "platform/platform.h"
#include "platform/internal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

// The asynchronous signals whose default action is to end the process.
const int EXIT_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM, SIGUSR1, SIGUSR2,
                            SIGXCPU, SIGXFSZ, SIGPOLL, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT};

std::atomic<bool> colour_changed{false};
termios terminal_saved;
std::atomic<bool> terminal_raw{false};

struct CleanupEntry {
    char* path; // UTF-8, from malloc; null once forgotten
    bool folder;
};
CleanupEntry* entries = nullptr;
size_t entry_count = 0;
size_t entry_capacity = 0;
std::atomic_flag entries_busy = ATOMIC_FLAG_INIT;

thread_local sigset_t held_mask;
thread_local int held_depth = 0;
std::atomic<bool> ending{false};
std::atomic<int> holders{0};

void block_exit_signals(sigset_t* previous) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : EXIT_SIGNALS)
        sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, previous);
}

void entries_lock(sigset_t* previous) {
    block_exit_signals(previous);
    while (entries_busy.test_and_set(std::memory_order_acquire)) {
    }
}

void entries_unlock(const sigset_t* previous) {
    entries_busy.clear(std::memory_order_release);
    pthread_sigmask(SIG_SETMASK, previous, nullptr);
}

void write_all(int fd, const char* text, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, text, n);
        if (w <= 0) {
            if (w < 0 && errno == EINTR) continue;
            return;
        }
        text += w;
        n -= (size_t)w;
    }
}

// A file or folder that stays behind is named, so the user knows what to
// delete by hand (a swap folder made read-only during the run, say).
void write_text(const char* text) {
    write_all(1, text, std::strlen(text));
}

void report_left(const char* what, const char* path) {
    write_text("\nUnable to delete ");
    write_text(what);
    write_text(".\nFile: ");
    write_text(path);
    write_text("\n");
}

// Removes the files of a folder the program made for itself, then the folder.
// getdents64 instead of opendir: no allocation, so it is safe in a handler.
void remove_folder(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        alignas(8) char buffer[4096];
        bool removed = true;
        // Removing entries while listing may hide some from the listing:
        // list again from the start until a pass removes nothing.
        while (removed) {
            removed = false;
            lseek(fd, 0, SEEK_SET);
            for (;;) {
                long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
                if (n <= 0) break;
                for (long at = 0; at < n;) {
                    // struct linux_dirent64: u64 ino, s64 off, u16 reclen, u8 type, name
                    unsigned short length;
                    std::memcpy(&length, buffer + at + 16, sizeof length);
                    const char* name = buffer + at + 19;
                    bool dots =
                        name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
                    if (!dots && unlinkat(fd, name, 0) == 0) removed = true;
                    at += length;
                }
            }
        }
        close(fd);
    }
    if (rmdir(path) != 0 && errno != ENOENT) report_left("folder", path);
}

// Newest first, so a file goes before the folder it was made in.
void remove_entries() {
    for (size_t i = entry_count; i-- > 0;) {
        const CleanupEntry& e = entries[i];
        if (!e.path) continue;
        if (e.folder)
            remove_folder(e.path);
        else if (unlink(e.path) != 0 && errno != ENOENT)
            report_left("file", e.path);
    }
}

void restore_console(bool signalled) {
    if (terminal_raw.load(std::memory_order_acquire)) tcsetattr(0, TCSANOW, &terminal_saved);
    if (isatty(1) != 1) return;
    if (colour_changed.load(std::memory_order_relaxed)) write_all(1, "\x1b[0m", 4);
    // The shell's prompt starts on a line of its own after the "^C".
    if (signalled) write_all(1, "\n", 1);
}

// Lets every held step of the other threads finish: its file is registered
// once it releases. A thread that ends the process from inside its own held
// step (a fatal error there) does not wait for itself.
void wait_for_held_steps() {
    ending.store(true);
    const int own = held_depth > 0 ? 1 : 0;
    const timespec pause_time = {0, 1000000};
    while (holders.load() > own)
        nanosleep(&pause_time, nullptr);
}

// Ends the process; the entries stay locked, so no thread changes them while
// they are removed.
[[noreturn]] void end_process(int code, bool signalled) {
    sigset_t previous;
    restore_console(signalled);
    wait_for_held_steps();
    entries_lock(&previous);
    remove_entries();
    _exit(code);
}

void on_exit_signal(int signal_number) {
    end_process(128 + signal_number, true);
}

void at_normal_exit() {
    sigset_t previous;
    restore_console(false);
    entries_lock(&previous);
    remove_entries();
    entries_unlock(&previous);
}

} // namespace

void platform_terminal_mode_saved(const termios* saved) {
    if (saved) {
        terminal_saved = *saved;
        terminal_raw.store(true, std::memory_order_release);
    } else {
        terminal_raw.store(false, std::memory_order_release);
    }
}

void platform_console_colour_changed(bool normal) {
    colour_changed.store(!normal, std::memory_order_relaxed);
}

void platform_exit_handlers_install() {
    for (int s : EXIT_SIGNALS) {
        struct sigaction old;
        // A signal ignored by whoever started the program (nohup, a
        // background job of a script) stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction act;
        std::memset(&act, 0, sizeof act);
        act.sa_handler = on_exit_signal;
        sigemptyset(&act.sa_mask);
        for (int t : EXIT_SIGNALS)
            sigaddset(&act.sa_mask, t);
        sigaction(s, &act, nullptr);
    }
    signal(SIGPIPE, SIG_IGN);
    std::atexit(at_normal_exit);
}

void platform_exit(int code) {
    end_process(code, false);
}

int32_t platform_cleanup_add(const wchar_t* path, bool folder) {
    char* copy = platform_path_utf8(path);
    if (!copy) return -1;
    sigset_t previous;
    entries_lock(&previous);
    if (entry_count == entry_capacity) {
        size_t capacity = entry_capacity ? 2 * entry_capacity : 16;
        CleanupEntry* grown = (CleanupEntry*)realloc(entries, capacity * sizeof(CleanupEntry));
        if (!grown) {
            entries_unlock(&previous);
            free(copy);
            return -1;
        }
        entries = grown;
        entry_capacity = capacity;
    }
    int32_t id = (int32_t)entry_count++;
    entries[id] = {copy, folder};
    entries_unlock(&previous);
    return id;
}

void platform_cleanup_forget(int32_t id) {
    if (id < 0) return;
    sigset_t previous;
    entries_lock(&previous);
    char* path = nullptr;
    if ((size_t)id < entry_count) {
        path = entries[id].path;
        entries[id].path = nullptr;
        while (entry_count > 0 && !entries[entry_count - 1].path)
            entry_count--;
    }
    entries_unlock(&previous);
    free(path);
}

void platform_exit_signals_hold() {
    if (held_depth > 0) {
        held_depth++;
        return;
    }
    // Blocked first: a handler on this thread never sees a step that has
    // counted itself in held_depth but not in holders.
    block_exit_signals(&held_mask);
    held_depth = 1;
    holders.fetch_add(1);
    if (ending.load()) {
        // The process is being ended on another thread, which removes what
        // is registered: this step must make nothing new. It waits here for
        // the end, its signals blocked.
        holders.fetch_sub(1);
        for (;;)
            pause();
    }
}

void platform_exit_signals_release() {
    if (held_depth > 0 && --held_depth == 0) {
        holders.fetch_sub(1);
        pthread_sigmask(SIG_SETMASK, &held_mask, nullptr);
    }
}
