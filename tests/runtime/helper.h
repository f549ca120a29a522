// Runs a named case of this test binary in a subprocess with scripted input,
// so fatal ends, console text and exit codes are checked as the user sees them.
#pragma once

#include <string>

struct HelperResult {
    std::string out; // everything the case wrote to standard output
    int code;        // its exit code
};

// Cases register themselves by name; the subprocess runs the case and exits 0
// unless the case ends the process itself.
typedef void (*HelperCase)();
int helper_register(const char* name, HelperCase run);
#define HELPER_CASE(name)                                                                          \
    static void helper_case_##name();                                                              \
    [[maybe_unused]] static const int helper_registered_##name =                                   \
        helper_register(#name, helper_case_##name);                                                \
    static void helper_case_##name()

HelperResult run_helper(const char* name, const std::string& input = std::string());
