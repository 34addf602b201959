#pragma once

#include <string>
#include <vector>

namespace lumivane::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs program with args (no shell), the given environment additions, and captures both outputs.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {});

// The path of one of our built programs, e.g. BuiltProgram("lumivane-cli").
std::string BuiltProgram(const std::string& name);

} // namespace lumivane::test
