// Console bytes on file descriptors 0 and 1, and the process exit.
#include "platform/platform.h"
#include "platform/internal.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

bool platform_stdout_is_terminal() {
    return isatty(1) == 1;
}
bool platform_stdin_is_terminal() {
    return isatty(0) == 1;
}

void platform_write_stdout(const void* bytes, size_t count) {
    const char* p = (const char*)bytes;
    while (count > 0) {
        ssize_t w = write(1, p, count);
        if (w < 0) {
            if (errno == EINTR) continue;
            // The reader of the console's pipe has gone: nobody sees the run
            // any more, so it ends as a SIGPIPE would have ended it, with
            // its unfinished files removed. Other console errors are ignored.
            if (errno == EPIPE) platform_exit(128 + SIGPIPE);
            return;
        }
        p += w;
        count -= (size_t)w;
    }
}

// Standard input is read by the menu thread only; one buffer serves the line
// readers and the wait for a key, so no byte is read twice or skipped.
static unsigned char stdin_buffer[4096];
static size_t stdin_pos = 0;
static size_t stdin_end = 0;
static int stdin_pushed = -1;
static bool stdin_ended = false;

int platform_stdin_byte() {
    if (stdin_pushed >= 0) {
        int b = stdin_pushed;
        stdin_pushed = -1;
        return b;
    }
    if (stdin_pos == stdin_end) {
        if (stdin_ended) return -1;
        for (;;) {
            ssize_t r = read(0, stdin_buffer, sizeof stdin_buffer);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                // End of input stays ended: a terminal's ^D is not re-read.
                stdin_ended = true;
                return -1;
            }
            stdin_pos = 0;
            stdin_end = (size_t)r;
            break;
        }
    }
    return stdin_buffer[stdin_pos++];
}

void platform_stdin_unget(int byte) {
    if (byte >= 0) stdin_pushed = byte;
}

int platform_read_key() {
    // On a terminal the key is read from the terminal itself, as a console
    // pause does: what is left of a typed line in the buffer (its line end)
    // is not a key press.
    if (!platform_stdin_is_terminal()) return platform_stdin_byte();
    termios saved;
    if (tcgetattr(0, &saved) != 0) return platform_stdin_byte();
    termios raw = saved;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Known to the exit path before the mode changes, so Ctrl-C during the
    // wait gives the shell its echo and line mode back.
    platform_terminal_mode_saved(&saved);
    tcsetattr(0, TCSANOW, &raw);
    unsigned char c = 0;
    ssize_t r;
    do {
        r = read(0, &c, 1);
    } while (r < 0 && errno == EINTR);
    tcsetattr(0, TCSANOW, &saved);
    platform_terminal_mode_saved(nullptr);
    return r == 1 ? c : -1;
}
