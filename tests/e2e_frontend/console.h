// Drives the deliverable through its console: scripted standard input, the
// screen text (no colour codes: standard output is not a terminal) and the
// exit code, in a working directory of its own.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/processors.h"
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

// n processors of this process's set (all of them when it holds no more),
// from the (offset mod count)-th on, so the runs that CTest starts side by
// side spread over the machine.
inline cpu_set_t processors(int n, int offset) {
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    const std::vector<int> ids = test_processors();
    if (n > int(ids.size())) n = int(ids.size());
    for (int i = 0; i < n; i++)
        CPU_SET(ids[(size_t(offset) * n + i) % ids.size()], &chosen);
    return chosen;
}

// run_program that also gives the peak resident bytes of the program (the
// largest of the shell and what it ran: the kernel's high-water mark, VmHWM,
// of each), whatever other programs this process ran before; on the given
// processors, when given.
inline RunResult run_program_peak(const WorkDir& dir, const std::string& input,
                                  uint64_t* peak_bytes, const std::string& prefix = "",
                                  const cpu_set_t* cpus = nullptr) {
    std::string cmd = program_command(dir, input, prefix, nullptr);
    *peak_bytes = 0;
    pid_t pid = fork();
    if (pid == 0) {
        if (cpus) sched_setaffinity(0, sizeof *cpus, cpus);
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

// The figure after label on the last screen that shows it, in bytes: the
// program prints three significant digits, truncated ("202 MB", "1.20 GB"),
// so the figure it computed is less than the printed one plus one unit of
// its last digit.
struct Printed {
    double bytes = -1, unit = 0;
};
inline Printed printed_size(const std::string& out, const std::string& label) {
    Printed p;
    size_t at = out.rfind(label);
    if (at == std::string::npos) return p;
    const char* text = out.c_str() + at + label.size();
    char digits[32] = {}, unit[8] = {};
    if (std::sscanf(text, " %31[0-9.] %7s", digits, unit) != 2) return p;
    double scale = std::string(unit) == "KB"      ? 1024.0
                   : std::string(unit) == "MB"    ? 1048576.0
                   : std::string(unit) == "GB"    ? 1073741824.0
                   : std::string(unit) == "bytes" ? 1.0
                                                  : 0.0;
    if (scale == 0) return p;
    std::string d = digits;
    size_t point = d.find('.');
    int decimals = point == std::string::npos ? 0 : int(d.size() - point - 1);
    double step = 1;
    for (int i = 0; i < decimals; i++)
        step /= 10;
    p.bytes = std::atof(digits) * scale;
    p.unit = step * scale;
    return p;
}

inline int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        n++;
    return n;
}
