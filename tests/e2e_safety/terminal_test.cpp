// The real program on a pseudo-terminal: Ctrl-C (or kill) at a prompt, where
// typed text is cyan, and at "Press any key to continue", where the terminal
// is without echo and line mode, leaves the terminal as it was found and
// ends with 128 + the signal's number; Ctrl-C while a digit file is unfinished
// takes its staged file and keeps the earlier file; Ctrl-\, other signals and
// a closed output pipe in the middle of a Basic Swap run take its swap files.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "e2e_frontend/console.h"

namespace {

struct PtyProgram {
    pid_t pid = -1;
    int master = -1;
    int slave = -1; // held open here, so the terminal's mode can be read after the exit
    std::string screen;
    bool ended = false;
    int status = 0;
    // However the test leaves (a failed assertion returns at once), the
    // program and its terminal go with it: no process stays behind.
    ~PtyProgram() {
        if (pid > 0 && !ended) {
            kill(-pid, SIGKILL); // its session, emulator included
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
};

// Starts the deliverable as the session leader of a new pseudo-terminal;
// file_limit > 0 caps the size of the files it writes (SIGXFSZ ignored, so a
// write past it fails as on a full disk).
bool pty_start(PtyProgram* p, const WorkDir& dir, rlim_t file_limit = 0) {
    p->master = posix_openpt(O_RDWR | O_NOCTTY);
    if (p->master < 0 || grantpt(p->master) != 0 || unlockpt(p->master) != 0) return false;
    std::string name = ptsname(p->master);
    p->slave = open(name.c_str(), O_RDWR | O_NOCTTY);
    if (p->slave < 0) return false;
    const char* wrapper = getenv("TQ_EXE_WRAPPER");
    p->pid = fork();
    if (p->pid == 0) {
        setsid();
        int t = open(name.c_str(), O_RDWR);
        ioctl(t, TIOCSCTTY, 0);
        dup2(t, 0);
        dup2(t, 1);
        dup2(t, 2);
        if (chdir(dir.path.c_str()) != 0) _exit(97);
        if (file_limit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{file_limit, file_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (wrapper && *wrapper)
            execl(wrapper, wrapper, TQ_EXE, (char*)nullptr);
        else
            execl(TQ_EXE, TQ_EXE, (char*)nullptr);
        _exit(98);
    }
    return p->pid > 0;
}

// Adds what the program writes within 100 ms to the screen; false once the
// program has ended and its screen is read to the end.
bool pty_read(PtyProgram* p) {
    pollfd f{p->master, POLLIN, 0};
    if (poll(&f, 1, 100) > 0) {
        char buffer[4096];
        ssize_t n = read(p->master, buffer, sizeof buffer);
        if (n > 0) {
            p->screen.append(buffer, size_t(n));
            return true;
        }
    }
    if (!p->ended) p->ended = waitpid(p->pid, &p->status, WNOHANG) == p->pid;
    return !p->ended;
}

// Reads the screen until it holds text (true), or the program has ended or
// 60 s pass (false).
bool pty_wait_for(PtyProgram* p, const std::string& text) {
    for (int waited = 0; waited < 600; waited++) {
        if (p->screen.find(text) != std::string::npos) return true;
        if (!pty_read(p)) return p->screen.find(text) != std::string::npos;
    }
    return false;
}

// Waits for the program's end, taking the rest of its screen; its exit code.
// The terminal stays open (closing the master side would hang it up), so its
// mode can still be read.
int pty_finish(PtyProgram* p) {
    for (int waited = 0; waited < 600 && pty_read(p); waited++) {
    }
    if (!p->ended) {
        kill(p->pid, SIGKILL);
        waitpid(p->pid, &p->status, 0);
        p->ended = true;
    }
    return WIFEXITED(p->status) ? WEXITSTATUS(p->status) : -1;
}

bool line_mode_with_echo(int fd) {
    termios t;

    return tcgetattr(fd, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

// The last colour set on the screen is the reset.
bool colours_reset(const std::string& screen) {
    size_t last = screen.rfind("\x1b[");
    return last != std::string::npos && screen.compare(last, 4, "\x1b[0m") == 0;
}

} // namespace

TEST(Terminal, CtrlCAtAPromptLeavesTheInputColourBehind) {
    WorkDir dir;
    PtyProgram p;
    ASSERT_TRUE(pty_start(&p, dir));
    // The menu prompt, then the bright cyan of the typed answer.
    ASSERT_TRUE(pty_wait_for(&p, "option: \x1b[0;96m")) << p.screen;
    ASSERT_EQ(write(p.master, "\x03", 1), 1);
    EXPECT_EQ(pty_finish(&p), 128 + SIGINT) << p.screen;
    EXPECT_TRUE(colours_reset(p.screen)) << p.screen;
    EXPECT_TRUE(line_mode_with_echo(p.slave));
}

TEST(Terminal, SignalAtTheKeyWaitGivesLineModeAndEchoBack) {
    struct Case {
        int signal_number;
        bool typed; // Ctrl-C on the terminal, else kill()
    } cases[] = {{SIGINT, true}, {SIGTERM, false}, {SIGHUP, false}};
    for (const Case& c : cases) {
        WorkDir dir;
        PtyProgram p;
        ASSERT_TRUE(pty_start(&p, dir));
        ASSERT_TRUE(pty_wait_for(&p, "option: ")) << p.screen;
        ASSERT_EQ(write(p.master, "7\n", 2), 2); // About, then the wait for a key
        ASSERT_TRUE(pty_wait_for(&p, "Press any key to continue . . . ")) << p.screen;
        // The wait has the terminal in raw mode before the signal comes.
        for (int i = 0; i < 600 && line_mode_with_echo(p.slave); i++)
            usleep(100000);
        ASSERT_FALSE(line_mode_with_echo(p.slave));
        if (c.typed)
            ASSERT_EQ(write(p.master, "\x03", 1), 1);
        else
            kill(p.pid, c.signal_number);
        EXPECT_EQ(pty_finish(&p), 128 + c.signal_number) << p.screen;
        EXPECT_TRUE(line_mode_with_echo(p.slave)) << c.signal_number;
        EXPECT_TRUE(colours_reset(p.screen)) << p.screen;
    }
}

// A run whose digit file cannot be finished (the size limit) waits for a key
// with its staged file on disk; Ctrl-C then takes the staged file and leaves
// the earlier file of that name as it was.
TEST(Terminal, CtrlCWhileAFileIsBeingWrittenKeepsTheEarlierFile) {
    WorkDir dir;
    const std::string old = "1.6a09e667f3bcc908b2fb1366ea957d3e3adec175";
    {
        std::ofstream f(dir.file("Sqrt(2) - Hex - Newton.txt"));
        f << old;
    }
    PtyProgram p;
    ASSERT_TRUE(pty_start(&p, dir, 20000));
    ASSERT_TRUE(pty_wait_for(&p, "option: ")) << p.screen;
    // Custom Compute, Sqrt(2), 100,000 digits (83,000 hexadecimal), start.
    const std::string input = "3\n1\n0\n2\n3\n100000\n0\n";
    ASSERT_EQ(write(p.master, input.data(), input.size()), ssize_t(input.size()));
    ASSERT_TRUE(pty_wait_for(&p, "Error Writing File.")) << p.screen;
    ASSERT_TRUE(pty_wait_for(&p, "Press any key to continue . . . ")) << p.screen;
    int staged = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        if (e.path().filename().string().rfind(".Sqrt(2) - Hex - Newton.txt.", 0) == 0) staged++;
    EXPECT_EQ(staged, 1);
    ASSERT_EQ(write(p.master, "\x03", 1), 1);
    EXPECT_EQ(pty_finish(&p), 128 + SIGINT) << p.screen;
    EXPECT_EQ(dir.read("Sqrt(2) - Hex - Newton.txt"), old);
    int left = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        if (e.path().filename().string()[0] == '.') left++;
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(line_mode_with_echo(p.slave));
}

namespace {

// Golden Ratio, 50,000,000 digits, Basic Swap mode (swap files in the
// working folder), start.
const std::string BASIC_SWAP_RUN = "3\n1\n1\n3\n50000000\n8\n2\n0\n";

// Swap files ("tqx_<hex>.sf") and staged files or folders (".<name>.tmp";
// the test's own ".stdin" aside).
int files_left(const WorkDir& dir, bool swap_only) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) {
        std::string name = e.path().filename().string();
        bool swap = name.rfind("tqx_", 0) == 0 && name.size() > 3 &&
                    name.compare(name.size() - 3, 3, ".sf") == 0;
        if (swap || (!swap_only && name[0] == '.' && name != ".stdin")) n++;
    }
    return n;
}

// Waits up to 5 minutes for the run's first swap file, reading the screen;
// false at once when the run has ended or waits for a key (it failed: the
// screen tells why).
bool pty_wait_for_swap_file(PtyProgram* p, const WorkDir& dir) {
    for (int waited = 0; waited < 3000; waited++) {
        if (files_left(dir, true) > 0) return true;
        if (!pty_read(p) || p->screen.find("Press any key to continue") != std::string::npos)
            return false;
    }
    return false;
}

} // namespace

// Ctrl-\ on the terminal, or any other signal whose default ends a process,
// in the middle of a Basic Swap run: the swap files and staged files go with
// the program, which ends with 128 + the signal's number.
TEST(Terminal, EveryEndingSignalRemovesTheSwapFiles) {
    struct Case {
        int signal_number;
        bool typed; // Ctrl-\ on the terminal, else kill()
    } cases[] = {{SIGQUIT, true}, {SIGUSR1, false}, {SIGALRM, false}};
    for (const Case& c : cases) {
        WorkDir dir;
        PtyProgram p;
        ASSERT_TRUE(pty_start(&p, dir));
        ASSERT_TRUE(pty_wait_for(&p, "option: ")) << p.screen;
        ASSERT_EQ(write(p.master, BASIC_SWAP_RUN.data(), BASIC_SWAP_RUN.size()),
                  ssize_t(BASIC_SWAP_RUN.size()));
        ASSERT_TRUE(pty_wait_for_swap_file(&p, dir)) << p.screen;
        if (c.typed)
            ASSERT_EQ(write(p.master, "\x1c", 1), 1);
        else
            kill(p.pid, c.signal_number);
        EXPECT_EQ(pty_finish(&p), 128 + c.signal_number) << p.screen;
        EXPECT_EQ(files_left(dir, false), 0) << c.signal_number;
        EXPECT_TRUE(line_mode_with_echo(p.slave));
    }
}

// The console piped into a reader that goes away (`| head`): the run ends
// as SIGPIPE would end it, 128 + 13, and leaves no swap or staged file.
TEST(Pipe, ClosedOutputPipeEndsTheRunAndRemovesItsFiles) {
    WorkDir dir;
    {
        std::ofstream in(dir.file(".stdin"), std::ios::binary);
        in << BASIC_SWAP_RUN;
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const char* wrapper = getenv("TQ_EXE_WRAPPER");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path.c_str()) != 0) _exit(97);
        int in = open(".stdin", O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        // A shell may have left SIGPIPE ignored; the program must not rely
        // on either.
        signal(SIGPIPE, SIG_DFL);
        if (wrapper && *wrapper)
            execl(wrapper, wrapper, TQ_EXE, (char*)nullptr);
        else
            execl(TQ_EXE, TQ_EXE, (char*)nullptr);
        _exit(98);
    }
    ASSERT_GT(pid, 0);
    // However the test leaves, the program does not stay behind.
    struct Reaped {
        pid_t pid;
        bool ended = false;
        int status = 0;
        ~Reaped() {
            if (ended) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        bool end_seen() { return ended || (ended = waitpid(pid, &status, WNOHANG) == pid); }
    } run{pid};
    close(out[1]);
    // Take the output while the run starts, as a pager would, then go away;
    // a run that ends before its first swap file has failed.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::string screen;
    bool swapping = false;
    for (int waited = 0; waited < 3000 && !swapping && !run.end_seen(); waited++) {
        char buffer[4096];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            screen.append(buffer, size_t(n));
        swapping = files_left(dir, true) > 0;
        if (!swapping) usleep(100000);
    }
    close(out[0]);
    ASSERT_TRUE(swapping) << screen;
    // The run prints its progress within seconds; give it five minutes.
    for (int waited = 0; waited < 3000 && !run.end_seen(); waited++)
        usleep(100000);
    ASSERT_TRUE(run.ended) << "the run did not end\n" << screen;
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), 128 + SIGPIPE);
    EXPECT_EQ(files_left(dir, false), 0);
}
