#include "harness/scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

// Removes the scratch in `folder` whose owner `ended` holds to have ended.
template <class Ended> void remove_scratch(const std::string& folder, Ended ended) {
    std::error_code e;
    fs::directory_iterator it(folder, e), end;
    for (; !e && it != end; it.increment(e)) {
        const pid_t owner = scratch_owner(it->path().filename().string());
        if (owner <= 0 || !ended(owner)) continue;
        std::error_code ignored; // another test program may be removing it too
        fs::remove_all(it->path(), ignored);
    }
}

// gtest captures a stream in a file of this name, always in /tmp on Linux,
// and removes it when the capture is taken; a test that ends inside a
// capture (a failed assertion, a fatal end, a kill) leaves it.
const std::string CAPTURE_PREFIX = "/tmp/gtest_captured_stream.";

std::vector<std::string> capture_files() {
    std::vector<std::string> found;
    std::error_code e;
    fs::directory_iterator it("/tmp", e), end;
    for (; !e && it != end; it.increment(e)) {
        const std::string path = it->path().string();
        struct stat st;
        if (path.rfind(CAPTURE_PREFIX, 0) == 0 && lstat(path.c_str(), &st) == 0 &&
            st.st_uid == getuid())
            found.push_back(path);
    }
    return found;
}

// The capture files some process of this user has open.
std::set<std::string> open_capture_files() {
    std::set<std::string> open;
    std::error_code e;
    fs::directory_iterator procs("/proc", e), end;
    for (; !e && procs != end; procs.increment(e)) {
        std::error_code f;
        fs::directory_iterator fds(procs->path() / "fd", f);
        for (; !f && fds != end; fds.increment(f)) {
            std::error_code r;
            const std::string target = fs::read_symlink(fds->path(), r).string();
            if (!r && target.rfind(CAPTURE_PREFIX, 0) == 0) open.insert(target);
        }
    }
    return open;
}

// Removes the capture files no process has open, looked at twice: a capture
// being taken is closed for the moment between restoring the stream and
// reading the file back.
void remove_orphaned_captures() {
    std::vector<std::string> files = capture_files();
    if (files.empty()) return;
    std::set<std::string> open = open_capture_files();
    usleep(500000);
    std::set<std::string> open_later = open_capture_files();
    for (const std::string& f : files)
        if (!open.count(f) && !open_later.count(f)) unlink(f.c_str());
}

} // namespace

void test_scratch_sweep() {
    // Only an owner that is surely gone: a live process, or one of another
    // user (EPERM), keeps its scratch.
    remove_scratch(::testing::TempDir(),
                   [](pid_t owner) { return kill(owner, 0) != 0 && errno == ESRCH; });
}

void test_scratch_guard() {
    int link[2];
    if (pipe2(link, O_CLOEXEC) != 0) return;
    const pid_t owner = getpid();
    const pid_t first = fork();
    if (first == 0) {
        // The guard is a grandchild in a session of its own, outside the
        // test's process tree: CTest ends a test's descendants with it.
        if (fork() != 0) _exit(0);
        setsid();
        close(link[1]);
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; fd++) dup2(null, fd); // CTest waits for the test's output to close
        char b[16];
        // The test process writes nothing: the read ends when its last copy
        // of the other end closes, that is when it has ended.
        ssize_t r;
        do r = read(link[0], b, sizeof b);
        while (r > 0 || (r < 0 && errno == EINTR));
        if (r == 0) {
            remove_scratch(::testing::TempDir(), [owner](pid_t p) { return p == owner; });
            remove_orphaned_captures();
        }
        _exit(0);
    }
    close(link[0]);
    if (first > 0) waitpid(first, nullptr, 0);
    // link[1] stays open until the process ends; exec closes it, so the
    // programs a test runs do not hold the guard.
}
