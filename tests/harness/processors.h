// The processors this test process may run on: its affinity mask, which a
// cpuset cgroup narrows. A test that pins the program takes its processors
// from here, never by number: "taskset -c 0-5" on a cpuset of four
// processors succeeds with four, and on a cpuset that lacks processor 0,
// "taskset -c 0" fails.
#pragma once

#include <sched.h>

#include <cstdlib>
#include <string>
#include <vector>

// The ids of the mask's processors, lowest first.
inline std::vector<int> test_processors() {
    cpu_set_t set;
    std::vector<int> ids;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return ids;
    for (int c = 0; c < CPU_SETSIZE; c++)
        if (CPU_ISSET(c, &set)) ids.push_back(c);
    return ids;
}

// The first `count` processors of the mask as a taskset list ("2,3,5"),
// empty when the mask holds fewer.
inline std::string test_processor_list(int count) {
    std::vector<int> ids = test_processors();
    if (count < 1 || int(ids.size()) < count) return "";
    std::string list;
    for (int i = 0; i < count; i++)
        list += (i ? "," : "") + std::to_string(ids[size_t(i)]);
    return list;
}

// The command prefix that pins a program to the first `count` processors of
// the mask; empty when the mask holds fewer or taskset is missing, and the
// test then skips with test_pin_shortfall's reason.
inline std::string test_pin_prefix(int count) {
    std::string list = test_processor_list(count);
    if (list.empty()) return "";
    std::string prefix = "taskset -c " + list;
    return system((prefix + " true >/dev/null 2>&1").c_str()) == 0 ? prefix : "";
}

inline std::string test_pin_shortfall(int count) {
    size_t have = test_processors().size();
    if (int(have) < count)
        return "needs " + std::to_string(count) + " processors; this process may use " +
               std::to_string(have);
    return "cannot pin with taskset";
}
