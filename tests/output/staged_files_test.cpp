// Files replace their final name only when complete: a write interrupted by a
// signal leaves the earlier file (or series) untouched and no staged file, a
// symbolic link is replaced rather than followed, and a series replaces an
// earlier series in its folder whole.
#include <csignal>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "output_test_util.h"
#include "platform/platform.h"

namespace {

// Staged files and folders ("." name ".<pid>-<n>.tmp") anywhere below dir.
std::vector<std::string> staged_leftovers(const std::string& dir) {
    std::vector<std::string> found;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.size() > 5 && n[0] == '.' && n.substr(n.size() - 4) == ".tmp")
            found.push_back(e.path().string());
    }
    return found;
}

// Every file below dir with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().string()] = read_file(e.path().string());
    return files;
}

// Runs start() in a child with the program's exit handlers; once it has
// written, while_writing() runs in the parent, the child gets the signal and
// the parent returns its exit code.
int interrupt_while_writing(int signal_number, const std::function<void()>& start,
                            const std::function<void()>& while_writing) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        platform_exit_handlers_install();
        start();
        (void)!write(ready[1], "r", 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char c;
    bool started = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    if (started) while_writing();
    kill(pid, signal_number);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void put_digits(TqzWriter* w, char digit, uint64_t n) {
    for (uint64_t i = 0; i < n; i++)
        tqz_put_dec_digit(w, uint32_t(digit - '0'));
}

void open_series(TqzWriter* w, const std::string& dir, char digit, uint64_t total,
                 uint64_t blocksize) {
    std::string first = "0." + std::string(50, digit);
    tqz_writer_open(nullptr, w, "Series", "S", 10, first.c_str(), total, blocksize,
                    wide(dir).c_str(), L"S");
}

void write_series(const std::string& dir, char digit, uint64_t total, uint64_t blocksize) {
    TqzWriter w;
    open_series(&w, dir, digit, total, blocksize);
    put_digits(&w, digit, total);
    tqz_finish_dec(&w);
}

std::string read_series(const std::string& path, uint64_t count) {
    TqzReader r;
    tqz_reader_open(nullptr, &r, wide(path).c_str());
    tqz_reader_seek_dec(&r, 0);
    std::string s;
    for (uint64_t i = 0; i < count; i++)
        s += char('0' + tqz_reader_next_dec(&r));
    tqz_reader_destroy(&r);
    return s;
}

} // namespace

TEST(StagedFiles, InterruptedWriteKeepsTheEarlierFileAndLeavesNoStagedFile) {
    std::string d = test_dir();
    std::string p = d + "Pi - Dec - Chudnovsky.txt";
    std::string old = "3." + std::string(3000, '1');
    write_file(p, old);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        int code = interrupt_while_writing(
            sig,
            [&] {
                static BufferedOutFile f;
                digits_file_create(nullptr, &f, wide(p).c_str());
                for (int i = 0; i < 2000; i++)
                    digits_file_put_byte(&f, '9');
            },
            [&] {
                // Mid-write: the new bytes are in a staged file beside it.
                std::vector<std::string> staged = staged_leftovers(d);
                ASSERT_EQ(staged.size(), 1u);
                EXPECT_EQ(std::filesystem::path(staged[0]).parent_path(),
                          std::filesystem::path(p).parent_path());
                EXPECT_GE(std::filesystem::file_size(staged[0]), 1024u);
                EXPECT_EQ(read_file(p), old);
            });
        EXPECT_EQ(code, 128 + sig);
        EXPECT_EQ(read_file(p), old);
        EXPECT_TRUE(staged_leftovers(d).empty());
    }
}

TEST(StagedFiles, SymbolicLinkIsReplacedAndItsTargetUntouched) {
    std::string d = test_dir();
    write_file(d + "target.txt", "TARGET");
    std::filesystem::create_symlink("target.txt", d + "link.txt");
    BufferedOutFile f;
    digits_file_create(nullptr, &f, wide(d + "link.txt").c_str());
    digits_file_put_string(&f, "3.14159");
    digits_file_close(&f);
    EXPECT_FALSE(std::filesystem::is_symlink(d + "link.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(d + "link.txt"));
    EXPECT_EQ(read_file(d + "link.txt"), "3.14159");
    EXPECT_EQ(read_file(d + "target.txt"), "TARGET");
    EXPECT_TRUE(staged_leftovers(d).empty());
}

TEST(StagedFiles, InterruptedSeriesKeepsTheEarlierSeries) {
    std::string d = test_dir();
    write_series(d, '1', 1000, 250); // S/S - Dec - 0.tqz .. 3.tqz
    std::map<std::string, std::string> before = snapshot(d);
    ASSERT_EQ(before.size(), 4u);
    int code = interrupt_while_writing(
        SIGTERM,
        [&] {
            static TqzWriter w;
            open_series(&w, d, '2', 1000, 100);
            put_digits(&w, '2', 450);
        },
        [&] {
            // Four finished blocks and the open one wait in the staged folder.
            EXPECT_EQ(staged_leftovers(d).size(), 2u); // the folder and the open block
            EXPECT_EQ(snapshot(d + "S"), before);
        });
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_EQ(snapshot(d), before);
    EXPECT_TRUE(staged_leftovers(d).empty());
    EXPECT_EQ(read_series(d + "S/S - Dec - 0.tqz", 1000), std::string(1000, '1'));
}

TEST(StagedFiles, FinishedSeriesTakesItsFolderWholeOrBlockByBlock) {
    std::string d = test_dir();
    // A new folder: the staged folder is renamed into place.
    write_series(d, '3', 500, 100);
    EXPECT_EQ(read_series(d + "S/S - Dec - 4.tqz", 500), std::string(500, '3'));
    // Over an earlier series of other blocks: the earlier series goes whole,
    // its blocks of the same names replaced and the others (numbers the new
    // series does not use, in any width) removed; files of other names stay.
    std::vector<std::string> others = {"notes.txt", "S - Hex - 4.tqz", "S - Dec - 4.tqz.old",
                                       "T - Dec - 4.tqz", "S - Dec - x.tqz"};
    for (const std::string& n : others) write_file(d + "S/" + n, "mine");
    write_file(d + "S/S - Dec - 07.tqz", read_file(d + "S/S - Dec - 4.tqz"));
    write_series(d, '5', 300, 100);
    for (const std::string& n : others) EXPECT_EQ(read_file(d + "S/" + n), "mine") << n;
    for (const char* n : {"S - Dec - 3.tqz", "S - Dec - 4.tqz", "S - Dec - 07.tqz"})
        EXPECT_FALSE(std::filesystem::exists(d + "S/" + n)) << n;
    for (const char* n : {"S - Dec - 0.tqz", "S - Dec - 2.tqz"})
        EXPECT_EQ(read_series(d + "S/" + n, 300), std::string(300, '5')) << n;
    EXPECT_TRUE(staged_leftovers(d).empty());
}

namespace {

// Runs body() in a child process with no input and its screen in out; the
// child's exit code (-1 when it did not exit).
int exit_code_in_child(const std::function<void()>& body, const std::string& out) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen("/dev/null", "r", stdin))
            std::_Exit(98);
        body();
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Steps of a publish still to run before the child stops.
int publish_steps_left = 0;

} // namespace

// A series published over an earlier one of the same Base, TotalDigits,
// Blocksize, TotalBlocks and FirstDigits (its later digits differ), stopped
// after each step of the publish as a kill or a power cut stops it (no exit
// handler runs): named by any block there, the folder reads as the earlier
// series, as the new one, or is refused for a missing block, never as a mix
// of the two; and until the new series reads whole, every earlier block is
// still on the disk.
TEST(StagedFiles, PublishStoppedAfterAnyStepNeverMixesTwoRuns) {
    std::string d = test_dir();
    const uint64_t total = 400, blocks = 4;
    const std::string earlier_digits(total, '1');
    const std::string new_digits = std::string(50, '1') + std::string(total - 50, '2');
    auto write = [&](const std::string& digits) {
        TqzWriter w;
        open_series(&w, d, '1', total, total / blocks);
        for (char c : digits)
            tqz_put_dec_digit(&w, uint32_t(c - '0'));
        tqz_finish_dec(&w);
    };
    bool published = false;
    for (int stop = 1; !published; stop++) {
        SCOPED_TRACE("stopped after step " + std::to_string(stop));
        ASSERT_LT(stop, 50);
        for (auto& e : std::filesystem::directory_iterator(d))
            std::filesystem::remove_all(e.path());
        write(earlier_digits);
        std::map<std::string, std::string> earlier = snapshot(d + "S");
        ASSERT_EQ(earlier.size(), blocks);
        publish_steps_left = stop;
        int code = exit_code_in_child(
            [&] {
                tqz_publish_step_hook = [] {
                    if (--publish_steps_left == 0) std::_Exit(3);
                };
                write(new_digits);
            },
            d + "publish.txt");
        ASSERT_TRUE(code == 3 || code == 0) << code;
        published = code == 0;
        bool new_whole = false;
        for (uint64_t b = 0; b < blocks; b++) {
            std::string named = d + "S/S - Dec - " + std::to_string(b) + ".tqz";
            if (!std::filesystem::exists(named)) continue;
            int read = exit_code_in_child(
                [&] { write_file(d + "read.txt", read_series(named, total)); }, d + "screen.txt");
            std::string got = read == 0 ? read_file(d + "read.txt") : "";
            if (read == 0) {
                EXPECT_TRUE(got == earlier_digits || got == new_digits) << b << ": " << got;
                new_whole = got == new_digits;
            } else {
                EXPECT_EQ(read, 1) << b;
                EXPECT_NE(read_file(d + "screen.txt").find("Unable to open or create file."),
                          std::string::npos)
                    << b << ": " << read_file(d + "screen.txt");
            }
        }
        if (published || new_whole) {
            EXPECT_TRUE(new_whole);
            continue;
        }
        std::map<std::string, std::string> now = snapshot(d);
        for (const auto& [path, bytes] : earlier) {
            bool kept = false;
            for (const auto& [p, b] : now)
                kept = kept || b == bytes;
            EXPECT_TRUE(kept) << path;
        }
    }
    // Published whole: nothing staged or kept is left.
    EXPECT_TRUE(staged_leftovers(d).empty());
}

// A publish that cannot go on (a folder where a new block must go) and meets
// the end of input at its retry ends the program; the earlier blocks it had
// moved aside are whole in the folder its message names.
TEST(StagedFiles, PublishThatCannotFinishNamesWhereTheEarlierBlocksWait) {
    std::string d = test_dir();
    write_series(d, '1', 300, 100);
    const std::string block0 = read_file(d + "S/S - Dec - 0.tqz");
    // A folder under a block's name stays where it is, and no file can be
    // renamed over it.
    std::filesystem::remove(d + "S/S - Dec - 2.tqz");
    std::filesystem::create_directory(d + "S/S - Dec - 2.tqz");
    int code = exit_code_in_child(
        [&] {
            platform_exit_handlers_install();
            write_series(d, '2', 300, 100);
        },
        d + "screen.txt");
    EXPECT_EQ(code, 1);
    const std::string screen = read_file(d + "screen.txt");
    const std::string label = "The earlier blocks are kept in: ";
    size_t at = screen.find(label);
    ASSERT_NE(at, std::string::npos) << screen;
    size_t end = screen.find('\n', at);
    const std::string kept = screen.substr(at + label.size(), end - at - label.size());
    EXPECT_EQ(read_file(kept + "/S - Dec - 0.tqz"), block0) << screen;
    EXPECT_EQ(read_series(kept + "/S - Dec - 0.tqz", 100), std::string(100, '1'));
}
