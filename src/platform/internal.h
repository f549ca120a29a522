// Shared between the files of the platform layer only.
#pragma once

#include <termios.h>

// The terminal mode to put back at exit while the wait for a key has the
// terminal in raw mode; null when the mode is the user's own again.
void platform_terminal_mode_saved(const termios* saved);
// UTF-8 copy of a wide path from malloc (free it), or null.
char* platform_path_utf8(const wchar_t* path);
