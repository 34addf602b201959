#pragma once

#include <string>
#include <vector>

namespace lumivane::cli {

// Each command gets its arguments after the command word and returns the process exit code.
int RunEffect(const std::vector<std::string>& args);
int RunPage(const std::vector<std::string>& args);
int RunApply(const std::vector<std::string>& args);

} // namespace lumivane::cli
