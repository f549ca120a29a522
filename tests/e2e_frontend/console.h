// Drives the deliverable through its console: scripted standard input, the
// screen text (no colour codes: standard output is not a terminal) and the
// exit code, in a working directory of its own.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/scratch.h"

struct RunResult {
    std::string out;
    int code;
};

struct WorkDir {
    std::string path;
    WorkDir() {
        std::string name = test_scratch_prefix("e2e") + "XXXXXX";
        path = mkdtemp(name.data());
    }
    ~WorkDir() {
        std::string cmd = "rm -rf '" + path + "'";
        (void)!system(cmd.c_str());
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string read(const std::string& name) const {
        std::ifstream f(file(name), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return std::ifstream(file(name)).good(); }
};

// prefix: a command placed before the program (e.g. "taskset -c 0-5"). A
// prefix that sets a test switch (TESSARY_TEST_...) runs the tests' build of
// the program, the only one that reads them; exe names the program outright.
inline RunResult run_program(const WorkDir& dir, const std::string& input,
                             const std::string& prefix = "", const char* exe = nullptr) {
    if (!exe) exe = prefix.find("TESSARY_TEST_") != std::string::npos ? TQ_HOOKS_EXE : TQ_EXE;
    {
        std::ofstream in(dir.file(".stdin"), std::ios::binary);
        in << input;
    }
    // TQ_EXE_WRAPPER runs the program under an emulator (qemu-i386 for the
    // 32-bit deliverable on a kernel without 32-bit support).
    const char* wrapper = getenv("TQ_EXE_WRAPPER");
    std::string cmd = "cd '" + dir.path + "' && " + prefix + " " + (wrapper ? wrapper : "") +
                      " '" + exe + "' < .stdin > .stdout 2>&1";
    int status = system(cmd.c_str());
    RunResult r;
    r.out = dir.read(".stdout");
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Waits up to five minutes for a child program's end (then kills it); its
// wait status.
inline int wait_for_exit(pid_t pid) {
    int status = 0;
    for (int waited = 0; waited < 3000; waited++) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

inline int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        n++;
    return n;
}
