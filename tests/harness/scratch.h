// Scratch files and folders of the tests, named
//
//   <temporary folder>/tq_<kind>_<variant>_<pid>_<rest>
//
// after the test process that makes them. A test removes its own whether it
// passes or fails; what a process could not remove (CTest killed it at its
// time limit or on --stop-on-failure, or a fatal end of the program inside
// the test left with _exit, which runs no destructor) is removed as the
// process ends by its guard (test_scratch_guard), and else by the next test
// program that starts once that process is gone (test_scratch_sweep).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

// The test process's id, read before any death-test child is forked: a
// child's scratch carries its parent's id, so the parent removes it.
inline const pid_t test_process_id = getpid();

// "<temporary folder>/tq_<kind>_<variant>_<pid>_"; kind holds no digits-only
// part between underscores.
inline std::string test_scratch_prefix(const std::string& kind) {
    return ::testing::TempDir() + "tq_" + kind + "_" + TQ_VARIANT + "_" +
           std::to_string(test_process_id) + "_";
}

// Removes the scratch of test processes that have ended.
void test_scratch_sweep();

// Starts the guard of this test process: a process of its own that waits for
// this one's end, however it ends, then removes its scratch and the stream
// captures of gtest that no process holds any more.
void test_scratch_guard();
