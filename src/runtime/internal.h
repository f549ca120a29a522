// Shared between the runtime's own files only.
#pragma once

#include <cstdint>

// Exit code of the process for a code the program reports: 8-bit here, so a
// larger one (a thread's return value, a system code) exits with 1.
inline int runtime_exit_code(uint32_t code) {
    return code <= 255 ? (int)code : 1;
}

// Takes the one fatal end of the process. A second thread that fails while
// another ends the program waits here until the process is gone; the same
// thread may enter again (a report that itself fails).
void fatal_enter();

// A line of input has been read: when input is not a terminal (so nothing
// echoed its line end), the next console text that does not begin with a
// line break gets one first.
void console_answer_read();
