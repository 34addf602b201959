#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "lumivane/Geometry.h"

namespace lumivane::cli {

// The screen the page is made for. Without a display the defaults stand for a 1024 x 768 screen.
struct DisplayOptions {
    Size screen{1024, 768};
    Rect workArea{0, 0, 1024, 768};
    bool notUseTaskbar = false;
};

enum class OptionResult { NotMine, Taken, Bad };

// Takes --screen W H, --workarea L T R B or --not-use-taskbar at args[i], advancing i past it.
OptionResult TakeDisplayOption(const std::vector<std::string>& args, std::size_t& i, DisplayOptions& options,
                               std::string& error);

// A command of the form COMMAND DIR [display options] [its own switches].
struct FolderCommand {
    std::string dir;
    DisplayOptions display;
};

// Takes one of the command's own switches at args[i]: the number of arguments it used, 0 when the
// argument is not one of them, or -1 (with error set) when it is malformed.
using OwnSwitch = std::function<int(const std::vector<std::string>& args, std::size_t i, std::string& error)>;

// Parses the arguments after the command word. On a usage error prints it with the usage text to
// stderr and returns false (the command then exits with 2). DIR must be an existing folder.
bool ParseFolderCommand(const std::string& command, const char* usage, const std::vector<std::string>& args,
                        const OwnSwitch& ownSwitch, FolderCommand& result);

// The folder argument as the program folder: the text with one trailing "/".
std::string AsProgramFolder(const std::string& dir);

} // namespace lumivane::cli
