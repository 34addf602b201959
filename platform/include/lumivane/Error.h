#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lumivane {

// An error the program "raises": the message is the exact text shown to the user (bytes in the
// ANSI code page of the rules in force, UTF-8 on Linux).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Replaces the first "%s" of pattern with arg; the rest of the pattern stays as it is.
std::string FormatText(std::string_view pattern, std::string_view arg);

} // namespace lumivane
