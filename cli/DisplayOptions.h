#pragma once

#include <cstddef>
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

// The folder argument as the program folder: the text with one trailing "/".
std::string AsProgramFolder(const std::string& dir);

} // namespace lumivane::cli
