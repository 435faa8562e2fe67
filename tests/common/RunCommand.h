// Runs a program the way a shell would and keeps its exit status and standard output, for tests of whole programs.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace carrom::testing {

struct CommandRun {
    int status = -1;  // the exit status, or -1 when the program did not exit normally or could not start
    std::string out;
};

inline CommandRun RunCommand(const std::string& command) {
    CommandRun r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace carrom::testing
