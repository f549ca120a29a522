// Drives the deliverable through its console: scripted standard input, the
// screen text (no colour codes: standard output is not a terminal) and the
// exit code, in a working directory of its own.
#pragma once

#include <signal.h>
#include <sys/resource.h>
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

// The shell command that runs the program in dir with input as its standard
// input and its screen in .stdout. prefix: a command placed before the
// program (e.g. "taskset -c 0-5"). A prefix that sets a test switch
// (TESSARY_TEST_...) runs the tests' build of the program, the only one that
// reads them; exe names the program outright.
inline std::string program_command(const WorkDir& dir, const std::string& input,
                                   const std::string& prefix, const char* exe) {
    if (!exe) exe = prefix.find("TESSARY_TEST_") != std::string::npos ? TQ_HOOKS_EXE : TQ_EXE;
    {
        std::ofstream in(dir.file(".stdin"), std::ios::binary);
        in << input;
    }
    // TQ_EXE_WRAPPER runs the program under an emulator (qemu-i386 for the
    // 32-bit deliverable on a kernel without 32-bit support).
    const char* wrapper = getenv("TQ_EXE_WRAPPER");
    return "cd '" + dir.path + "' && " + prefix + " " + (wrapper ? wrapper : "") + " '" + exe +
           "' < .stdin > .stdout 2>&1";
}

inline RunResult program_result(const WorkDir& dir, int status) {
    RunResult r;
    r.out = dir.read(".stdout");
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline RunResult run_program(const WorkDir& dir, const std::string& input,
                             const std::string& prefix = "", const char* exe = nullptr) {
    return program_result(dir, system(program_command(dir, input, prefix, exe).c_str()));
}

// run_program that also gives the peak resident bytes of the program (the
// largest of the shell and what it ran: the kernel's high-water mark, VmHWM,
// of each), whatever other programs this process ran before.
inline RunResult run_program_peak(const WorkDir& dir, const std::string& input,
                                  uint64_t* peak_bytes, const std::string& prefix = "") {
    std::string cmd = program_command(dir, input, prefix, nullptr);
    *peak_bytes = 0;
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return program_result(dir, -1);
    *peak_bytes = uint64_t(usage.ru_maxrss) * 1024;
    return program_result(dir, status);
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
