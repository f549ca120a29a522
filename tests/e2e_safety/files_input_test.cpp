// The real program with hostile conditions: a file size limit that works as
// a full disk, a folder where a digit file should go, a swap folder made
// read-only around a Basic Swap run, answers typed the way the program prints
// numbers, a broken UTF-8 byte, typed paths that end in a backslash or are
// not UTF-8, a 1,023-character path of three-byte characters, and a named
// pipe in place of a digit file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_frontend/console.h"

namespace {

// Staged files and folders ("." name ".<pid>-<n>.tmp") anywhere below dir.
int staged_leftovers(const WorkDir& dir) {
    int n = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir.path)) {
        std::string name = e.path().filename().string();
        if (name.size() > 5 && name[0] == '.' && name.substr(name.size() - 4) == ".tmp") n++;
    }
    return n;
}

// Custom Compute of Sqrt(2) with the given decimal digits, then start.
std::string sqrt2(const std::string& digits) {
    return "3\n1\n0\n2\n3\n" + digits + "\n0\n";
}

// Permissions bite for root too: without these capabilities a process of
// root's cannot write into a folder without write permission. A process that
// may not drop them has none of them to begin with.
void drop_permission_override() {
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        (void)prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
}

// Whether a program started as the deliverable is (after exec, with the
// permission override dropped) can still create a file in folder.
bool writable_for_the_program(const std::string& folder) {
    pid_t pid = fork();
    if (pid == 0) {
        drop_permission_override();
        execl("/bin/sh", "sh", "-c", ("exec 2>/dev/null; > '" + folder + "/probe'").c_str(),
              (char*)nullptr);
        _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::filesystem::remove(folder + "/probe");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The deliverable in dir with its answers through a pipe, the screen to
// .stdout: answers can follow what the screen or the disk shows.
struct PipedProgram {
    pid_t pid = -1;
    int input = -1;
    bool reaped = false;
    int status = 0; // the wait status, once reaped
    const WorkDir& dir;
    // However the test leaves (a failed assertion returns at once), the
    // program goes with it: no process stays behind.
    ~PipedProgram() {
        if (input >= 0) close(input);
        if (pid > 0 && !reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    explicit PipedProgram(const WorkDir& d) : dir(d) {
        int in[2];
        if (pipe(in) != 0) return;
        const char* wrapper = getenv("TQ_EXE_WRAPPER");
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.path.c_str()) != 0) _exit(97);
            int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in[0], 0);
            dup2(out, 1);
            dup2(out, 2);
            close(in[1]);
            drop_permission_override();
            if (wrapper && *wrapper)
                execl(wrapper, wrapper, TQ_EXE, (char*)nullptr);
            else
                execl(TQ_EXE, TQ_EXE, (char*)nullptr);
            _exit(98);
        }
        close(in[0]);
        input = in[1];
    }
    void type(const std::string& text) { (void)!write(input, text.data(), text.size()); }
    // False once the program has ended (it is then reaped).
    bool running() {
        if (!reaped && waitpid(pid, &status, WNOHANG) == pid) reaped = true;
        return !reaped;
    }
    // Waits up to 5 minutes for the screen to show text; false at once when
    // the program ends without showing it.
    bool wait_for_screen(const std::string& text) {
        for (int waited = 0; waited < 3000; waited++) {
            if (dir.read(".stdout").find(text) != std::string::npos) return true;
            if (!running()) return dir.read(".stdout").find(text) != std::string::npos;
            usleep(100000);
        }
        return false;
    }
    // Ends the input and waits up to 5 minutes for the exit code.
    int finish() {
        close(input);
        input = -1;
        if (!reaped) status = wait_for_exit(pid);
        reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The swap files ("tqx_<hex>.sf") in folder.
std::vector<std::string> swap_files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        if (name.rfind("tqx_", 0) == 0 && name.size() > 7 &&
            name.compare(name.size() - 3, 3, ".sf") == 0)
            names.push_back(name);
    }
    return names;
}

// Golden Ratio, 50,000,000 digits, Basic Swap on the one swap disk "sw"; the
// screen then waits for the answer that starts the run.
const std::string BASIC_SWAP_ON_SW = "3\n1\n1\n3\n50000000\n8\n2\n9\n1\nsw\n";

} // namespace

// The swap folder made read-only, by a user without the right to write there,
// before the run and during it. Before: the first swap file cannot be made,
// and the report gives the system's reason, not the failed look-up that
// followed it. During: the run ends at the end of input, and every swap file
// that then cannot be deleted is named at the exit, never left silently.
TEST(Files, ReadOnlySwapFolderGivesTheReasonAndNamesTheFilesLeft) {
    for (bool during : {false, true}) {
        WorkDir dir;
        const std::string sw = dir.file("sw");
        std::filesystem::create_directory(sw);
        chmod(sw.c_str(), 0555);
        const bool writable = writable_for_the_program(sw);
        chmod(sw.c_str(), 0755);
        if (writable) GTEST_SKIP() << "a folder without write permission stays writable here";
        PipedProgram p(dir);
        ASSERT_GT(p.pid, 0);
        p.type(BASIC_SWAP_ON_SW);
        ASSERT_TRUE(p.wait_for_screen("  9     Swap Disks:          1\n"));
        if (!during) chmod(sw.c_str(), 0555);
        p.type("0\n");
        if (during) {
            // A run that ends (or waits for a key after a fatal message)
            // before its first swap file fails the test at once.
            auto ended = [&] {
                return !p.running() ||
                       dir.read(".stdout").find("Press any key to continue") != std::string::npos;
            };
            for (int waited = 0; waited < 3000 && swap_files_in(sw).empty(); waited++) {
                if (ended()) break;
                usleep(100000);
            }
            const bool ran = !ended();
            chmod(sw.c_str(), ran ? 0555 : 0755);
            ASSERT_TRUE(ran) << "the run ended before its first swap file:\n" << dir.read(".stdout");
        }
        const int code = p.finish();
        chmod(sw.c_str(), 0755);
        const std::string out = dir.read(".stdout");
        EXPECT_EQ(code, 1) << out;
        EXPECT_EQ(out.find("No such file or directory"), std::string::npos) << out;
        const std::vector<std::string> left = swap_files_in(sw);
        if (!during) {
            EXPECT_NE(out.find("\nUnable to create file.\n\nFile: sw/tqx_"), std::string::npos)
                << out;
            EXPECT_NE(out.find(".sf\nWindows Error Code: 5    Access Denied\n\nRe-attempting...\n"),
                      std::string::npos)
                << out;
            EXPECT_TRUE(left.empty());
            continue;
        }
        EXPECT_FALSE(left.empty()) << out;
        for (const std::string& name : left)
            EXPECT_NE(out.find("\nUnable to delete file.\nFile: sw/" + name + "\n"),
                      std::string::npos)
                << name << "\n" << out;
    }
}

TEST(Files, FullDiskLeavesNoPartialFileNamesTheFileAndExits1) {
    WorkDir dir;
    {
        std::ofstream old(dir.file("Sqrt(2) - Hex - Newton.txt"));
        old << "1.6a09e667f3bcc908b2fb1366ea957d3e3adec175";
    }
    // 40 blocks of 512 bytes: room for the screen text, not for the 83,000
    // hexadecimal digits; writes past it fail with EFBIG as on a full disk.
    RunResult r = run_program(dir, sqrt2("100000"), "trap '' XFSZ; ulimit -f 40;");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("Writing Hexadecimal Digits:   \nError Writing File.\n"
                         "File: Sqrt(2) - Hex - Newton.txt\n\n"
                         "System Error Code: 27    File too large\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("Sqrt(2) - Hex - Newton.txt"), "1.6a09e667f3bcc908b2fb1366ea957d3e3adec175");
    EXPECT_FALSE(dir.exists("Sqrt(2) - Dec - Newton.txt"));
    EXPECT_EQ(staged_leftovers(dir), 0);
}

TEST(Files, RetryAtEndOfInputPrintsTheFailureBeforeExiting) {
    WorkDir dir;
    // A folder holds the name: the finished file cannot take it.
    std::filesystem::create_directory(dir.file("Sqrt(2) - Hex - Newton.txt"));
    RunResult r = run_program(dir, sqrt2("1000"));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("\nUnable to open or create file.\nFile: Sqrt(2) - Hex - Newton.txt\n\n"
                         "System Error Code: 21    Is a directory\n"),
              std::string::npos)
        << r.out;
    // The key wait of the retry met the end of input: the failure is said
    // again as the program's last words.
    const std::string last = "Re-attempting...\nPress any key to continue . . . \n\n\n"
                             "Unable to open or create file.\n\nPress any key to continue . . . \n";
    ASSERT_GE(r.out.size(), last.size());
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Sqrt(2) - Hex - Newton.txt")));
    EXPECT_EQ(staged_leftovers(dir), 0);
}

// A named pipe where the Digit Viewer or Compare Digits expects a digit file
// (block 0 of a series named by block 1, or a text file) is refused with its
// name, never waited on: viewing a range, decompressing and comparing. Each
// run gets a bounded time; one that waits for a writer is killed and fails.
TEST(Files, NamedPipeForADigitFileIsRefusedWithoutWaiting) {
    WorkDir dir;
    std::string digits(3000000, '0');
    uint32_t x = 7;
    for (char& c : digits) {
        x = x * 1103515245u + 12345u;
        c = char('0' + (x >> 16) % 10);
    }
    {
        std::ofstream text(dir.file("d.txt"), std::ios::binary);
        text << "3." << digits;
    }
    // Compressed into "S/" in blocks of 1,000,000 digits.
    RunResult made = run_program(dir, "4\nd.txt\n1\n3000000\n1000000\nPi\nPi\n \nS\n0\n");
    ASSERT_EQ(made.code, 0) << made.out;
    const std::string block0 = "S/Pi - Dec - 0.tqz", block1 = "S/Pi - Dec - 1.tqz";
    ASSERT_TRUE(dir.exists(block1)) << made.out;
    ASSERT_TRUE(std::filesystem::remove(dir.file(block0)));
    ASSERT_EQ(mkfifo(dir.file(block0).c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(dir.file("p.txt").c_str(), 0644), 0);
    struct Case {
        std::string input, refused;
    } cases[] = {
        {"4\n" + block1 + "\n0\n999991\n20\n", block0},
        {"4\n" + block1 + "\n1\n1\n3000000\nout\n", block0},
        {"5\n" + block1 + "\nd.txt\n", block0},
        {"4\np.txt\n", "p.txt"},
        {"5\nd.txt\np.txt\n", "p.txt"},
        {"6\n0\n./p\n", "./p.txt"},  // the Benchmark Validator adds ".txt"
    };
    for (const Case& c : cases) {
        RunResult r = run_program(dir, c.input, "timeout -s KILL 15");
        EXPECT_EQ(r.code, 1) << c.input << "\n" << r.out;
        EXPECT_NE(r.out.find("The path names a device or other special file, not a file.\n"
                             "File: " + c.refused + "\n"),
                  std::string::npos)
            << c.input << "\n" << r.out;
    }
    EXPECT_FALSE(dir.exists("out.txt"));
    EXPECT_EQ(staged_leftovers(dir), 0);
}

// Every answer is one line: a broken byte does not swallow the line end, a
// count may be typed with separators, "1e6" is refused whole, and a path too
// long for one console write is shown shortened and used.
TEST(Input, LinesAnswerOneQuestionEach) {
    WorkDir dir;
    std::string part;
    for (int i = 0; i < 84; i++)
        part += "\xe2\x82\xac"; // 84 x U+20AC: 252 bytes
    std::string path;
    for (int i = 0; i < 12; i++)
        path += part + "/";
    path += "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"; // 12 * 85 + 3 = 1,023 characters
    std::filesystem::create_directories(dir.file(path));
    std::string input = "3\xc3\n3\n3\n1e6\n1,000\n6\n" + path + "\n0\n";
    RunResult r = run_program(dir, input);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("option: \noption: \n"), std::string::npos);
    EXPECT_NE(r.out.find("Digits: \nDigits: \n"), std::string::npos);
    EXPECT_NE(r.out.find("Decimal Digits:        1,000\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Error Printing To Console"), std::string::npos);
    size_t shown = r.out.rfind("Write Digits To:   " + part.substr(0, 30));
    ASSERT_NE(shown, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\xe2\x82\xac...\xe2\x82\xac", shown), std::string::npos);
    std::string digits = dir.read(path + "/Pi - Dec - Chudnovsky.txt");
    EXPECT_EQ(digits.size(), 1002u);
    EXPECT_EQ(digits.substr(0, 12), "3.1415926535");
    // The program's own Digit Viewer opens the file it wrote there (a path
    // of 1,049 characters), and Compare Digits takes it twice.
    const std::string file = path + "/Pi - Dec - Chudnovsky.txt";
    RunResult view = run_program(dir, "4\n" + file + "\n0\n1\n10\n");
    EXPECT_EQ(view.code, 0) << view.out;
    EXPECT_NE(view.out.find("Total Digits after decimal place: 1,000"), std::string::npos)
        << view.out;
    RunResult same = run_program(dir, "5\n" + file + "\n" + file + "\n");
    EXPECT_NE(same.out.find("All digits match."), std::string::npos) << same.out;
}

// Typed paths: only "/" separates, so "nosuchdir\\" names a folder that does
// not exist (not a file prefix in this one) and "out\\" the folder of that
// name, where the digits go; bytes that are not UTF-8 are refused, where they
// would have named the folder "d" + U+FFFD.
TEST(Input, TypedPathsTakeOnlySlashAsSeparatorAndMustBeUtf8) {
    WorkDir dir;
    std::filesystem::create_directory(dir.file("out\\"));
    std::filesystem::create_directory(dir.file("d\xef\xbf\xbd"));
    RunResult r = run_program(dir, "3\n1\n0\n2\n3\n130\n4\n0\n6\nnosuchdir\\\nd\xff\n"
                                   "out\\\n0\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Path: \nError: Unable to write to path.\nPath: \n"
                         "Error: The path is not valid UTF-8 text.\nPath: \n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Write Digits To:   out\\\n"), std::string::npos) << r.out;
    EXPECT_EQ(dir.read("out\\/Sqrt(2) - Dec - Newton.txt").substr(0, 12), "1.4142135623");
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("d\xef\xbf\xbd")));
    for (auto& e : std::filesystem::directory_iterator(dir.path)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name[0] == '.' || name == "out\\" || name == "d\xef\xbf\xbd" ||
                    name.rfind("Validation - ", 0) == 0)
            << name;
    }
}
