// Test helper: runs a program with an argument vector (no shell) and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

namespace nrbftest {

struct ProgramResult {
    int exitCode = -1;        // -1 when it could not be started or did not exit normally
    std::string output;       // stdout and stderr together
    std::string errorOutput;  // stderr alone
};

ProgramResult RunProgram(const std::vector<std::string>& argv);

}  // namespace nrbftest
