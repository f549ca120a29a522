// Every constant, algorithm and memory mode run through run_computation at a
// small size, each in a folder of its own, with the pool the settings
// estimate for that run (Basic Swap and Advanced Swap below their menu
// minimums, so the swap code runs at test sizes):
//
//   modes-<variant> [DIGITS [K [FILTER]]]
//
// One line per run on standard error: the run, its seconds, the swap bytes
// written, and the SHA-256 (first 16 hex digits) of each file it wrote, or
// the exit code of a run that ended the program. Two builds whose lines
// agree wrote byte-identical digit files in every mode; the program's own
// console output goes to standard output. Each run is a child process, so a
// run that ends the program leaves the others to run.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "constants/constants.h"
#include "frontend/frontend.h"
#include "settings/settings.h"
#include "swap/swap.h"

namespace {

struct Case {
    const char* name;
    uint32_t id, algorithm, radicand;
};

const Case CASES[] = {
    {"Sqrt(2)", CONSTANT_SQRT, 0, 2},
    {"Golden Ratio", CONSTANT_GOLDEN, 0, 0},
    {"e exp(1)", CONSTANT_E, 0, 0},
    {"e exp(-1)", CONSTANT_E, 1, 0},
    {"e verify", CONSTANT_E, 2, 0},
    {"Pi Chudnovsky", CONSTANT_PI, 0, 0},
    {"Pi Ramanujan", CONSTANT_PI, 1, 0},
    {"Log(2) Machin 1", CONSTANT_LOG2, 0, 0},
    {"Log(2) Machin 2", CONSTANT_LOG2, 1, 0},
    {"Log(2) verify", CONSTANT_LOG2, 2, 0},
    {"Log(10) Machin 1", CONSTANT_LOG10, 0, 0},
    {"Log(10) Machin 2", CONSTANT_LOG10, 1, 0},
    {"Log(10) verify", CONSTANT_LOG10, 2, 0},
    {"Zeta(3) AZ2", CONSTANT_ZETA3, 0, 0},
    {"Zeta(3) AZ1", CONSTANT_ZETA3, 1, 0},
    {"Catalan Lupas", CONSTANT_CATALAN, 0, 0},
    {"Catalan Ramanujan", CONSTANT_CATALAN, 1, 0},
    {"Euler refined", CONSTANT_EULER, 0, 0},
    {"Euler", CONSTANT_EULER, 1, 0},
    {"Euler verify", CONSTANT_EULER, 2, 0},
};

const char* const MODE_TAGS[4] = {"", "ram", "basic", "advanced"};

std::string file_hash(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "unreadable";
    std::vector<char> bytes;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    uint32_t h[8];
    sha256_words(bytes.data(), bytes.size(), h);
    char text[20];
    std::snprintf(text, sizeof text, "%08x%08x", h[0], h[1]);
    return text;
}

// The files of a folder by name; removes them and the folder.
std::string hash_and_clear(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string line;
    for (const std::string& n : names) {
        line += " [" + n + "]=" + file_hash(dir + "/" + n);
        unlink((dir + "/" + n).c_str());
    }
    rmdir(dir.c_str());
    return line;
}

double run_case(const Case& c, uint32_t mode, uint64_t digits, uint32_t k) {
    ComputeSettings s;
    settings_init(nullptr, &s);
    settings_set_constant(nullptr, &s, c.id);
    if (c.id == CONSTANT_SQRT) settings_set_sqrt_radicand(nullptr, &s, c.radicand);
    settings_set_algorithm(nullptr, &s, c.algorithm);
    settings_set_digits(&s, digits);
    settings_set_thread_exponent(&s, k);
    // Below the menu's minimum sizes the mode is set directly; the estimate
    // then sizes the pool as it would for that mode.
    if (mode == MODE_ADVANCED_SWAP) s.working_memory = 0;
    s.mode = mode;
    settings_estimate(&s);
    auto t0 = std::chrono::steady_clock::now();
    run_computation(&s);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    settings_destroy(&s);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    uint64_t digits = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000;
    uint32_t k = argc > 2 ? (uint32_t)std::strtoul(argv[2], nullptr, 10) : 2;
    const char* filter = argc > 3 ? argv[3] : nullptr;
    char root[] = "/tmp/tq_modes_XXXXXX";
    if (!mkdtemp(root)) return 1;
    for (const Case& c : CASES) {
        for (uint32_t mode = MODE_RAM; mode <= MODE_ADVANCED_SWAP; mode++) {
            if (mode == MODE_BASIC_SWAP && !CONSTANT_BASIC_SWAP[c.id]) continue;
            if (mode == MODE_ADVANCED_SWAP && !CONSTANT_ADVANCED_SWAP[c.id]) continue;
            if (mode == MODE_ADVANCED_SWAP && c.id == CONSTANT_CATALAN && c.algorithm == 1) continue;
            std::string label = std::string(c.name) + " " + MODE_TAGS[mode];
            if (filter && label.find(filter) == std::string::npos) continue;
            std::string dir = std::string(root) + "/run";
            mkdir(dir.c_str(), 0777);
            if (chdir(dir.c_str()) != 0) return 1;
            // The child reports its seconds and swap bytes through a pipe.
            int fds[2];
            if (pipe(fds) != 0) return 1;
            std::fflush(nullptr);
            pid_t child = fork();
            if (child == 0) {
                close(fds[0]);
                uint64_t written = swap_bytes_written.load();
                double figures[2];
                figures[0] = run_case(c, mode, digits, k);
                figures[1] = double(swap_bytes_written.load() - written);
                std::fflush(nullptr);
                _exit(write(fds[1], figures, sizeof figures) == sizeof figures ? 0 : 1);
            }
            close(fds[1]);
            double figures[2] = {0, 0};
            bool reported = read(fds[0], figures, sizeof figures) == sizeof figures;
            close(fds[0]);
            int status = 0;
            waitpid(child, &status, 0);
            if (chdir(root) != 0) return 1;
            std::string files = hash_and_clear(dir);
            if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::fprintf(stderr, "%-28s FAILED (%s %d)%s\n", label.c_str(),
                             WIFEXITED(status) ? "exit" : "signal",
                             WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status),
                             files.c_str());
            else
                std::fprintf(stderr, "%-28s %7.2f s  swap %8.1f MiB %s\n", label.c_str(),
                             figures[0], figures[1] / 1048576.0, files.c_str());
        }
    }
    rmdir(root);
    return 0;
}
