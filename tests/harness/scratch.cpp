#include "harness/scratch.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

// The process id in a scratch name (tq_<kind>_<variant>_<pid>_...), or 0.
pid_t scratch_owner(const std::string& name) {
    if (name.rfind("tq_", 0) != 0) return 0;
    std::vector<std::string> parts;
    std::stringstream s(name);
    for (std::string part; std::getline(s, part, '_');)
        parts.push_back(part);
    for (size_t i = 1; i + 1 < parts.size(); i++) {
        const std::string& v = parts[i];
        const std::string& id = parts[i + 1];
        if ((v == "sse41" || v == "sse3" || v == "ia32") && !id.empty() &&
            id.find_first_not_of("0123456789") == std::string::npos && id.size() < 10)
            return (pid_t)std::atol(id.c_str());
    }
    return 0;
}

} // namespace

void test_scratch_sweep() {
    std::error_code e;
    std::filesystem::directory_iterator it(::testing::TempDir(), e), end;
    for (; !e && it != end; it.increment(e)) {
        const pid_t owner = scratch_owner(it->path().filename().string());
        // Only an owner that is surely gone: a live process, or one of
        // another user (EPERM), keeps its scratch.
        if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored; // another test program may be removing it too
        std::filesystem::remove_all(it->path(), ignored);
    }
}
