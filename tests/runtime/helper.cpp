#include "helper.h"

#include "harness/scratch.h"
#include "runtime/runtime.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {
std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
} // namespace

HELPER_CASE(probe) {}

// The subprocess normally runs directly. A machine whose kernel cannot run
// 32-bit programs runs the ia32 tests under an emulator (TQ_HELPER_RUNNER, or
// qemu-i386 when it is there); the subprocess needs it too.
static std::string helper_runner(const std::string& self) {
    if (const char* runner = getenv("TQ_HELPER_RUNNER")) return runner;
    std::string probe = "TQ_RT_HELPER=probe '" + self + "' </dev/null >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return "";
    if (std::system("command -v qemu-i386 >/dev/null 2>&1") == 0) return "qemu-i386";
    return "";
}

// In the subprocess the named case runs as soon as it registers, during the
// static initialisations, and the process ends there; gtest never starts.
int helper_register(const char* name, HelperCase run) {
    const char* wanted = getenv("TQ_RT_HELPER");
    if (wanted && strcmp(wanted, name) == 0) {
        run();
        fatal_exit_now(0);
    }
    return 0;
}

HelperResult run_helper(const char* name, const std::string& input) {
    static std::atomic<int> counter{0};
    static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string base = test_scratch_prefix("rt") + std::to_string(counter++);
    std::string in = base + ".in", out = base + ".out", code = base + ".code";
    {
        std::ofstream f(in, std::ios::binary);
        f << input;
    }
    std::string cmd = "TQ_RT_HELPER=";
    cmd += name;
    static const std::string runner = helper_runner(self);
    if (!runner.empty()) {
        cmd += " ";
        cmd += runner;
    }
    cmd += " '";
    cmd += self;
    cmd += "' < '";
    cmd += in;
    cmd += "' > '";
    cmd += out;
    cmd += "' 2>/dev/null; echo $? > '";
    cmd += code;
    cmd += "'";
    int rc = std::system(cmd.c_str());
    (void)rc;
    HelperResult r;
    r.out = read_file(out);
    r.code = atoi(read_file(code).c_str());
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(code.c_str());
    return r;
}
