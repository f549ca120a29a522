// Entry point of every deliverable: one action from the main menu, then the
// wait for a key.
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

int main() {
    // Ctrl-C, a closed terminal or kill leave the terminal as it was found
    // and take the unfinished files with them.
    platform_exit_handlers_install();
#if !defined(TQ_TARGET_IA32)
    // Denormals would slow the FFT's round-off tails a hundredfold.
    platform_set_ftz_daz();
#endif
    menu_main();
    console_print(L"\n\n");
    console_wait_key();
    return run_exit_code;
}
