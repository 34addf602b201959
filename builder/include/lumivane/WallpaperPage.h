#pragma once

#include <string>
#include <vector>

#include "lumivane/ByteSink.h"
#include "lumivane/Geometry.h"
#include "lumivane/PathRules.h"
#include "lumivane/WallpaperSettings.h"

namespace lumivane {

// What the page writer needs besides the settings.
struct PageContext {
    const PathRules* rules = &PathRules::Native();
    std::string executableFolder; // with trailing separator
    Rect workArea;                // read when the build started
    Size screen;                  // the primary screen
};

// "data" + separator + "Lumivane.htm" under the executable folder.
std::string WallpaperPagePath(const PathRules& rules, const std::string& executableFolder);
// Executable folder + "data" + separator + "[N]" + the file name part of the slot's file (slot 1..5).
std::string SlotCopyPath(const PathRules& rules, const std::string& executableFolder, int slot,
                         const std::string& fileName);

// The alignment texts of a position 0..8, single quotes included; "''" (an empty script string) for
// any other position, which only a hand-edited settings file can give.
std::string GetAlign(int32_t position);
std::string GetVAlign(int32_t position);
std::string CheckFileType(const PathRules& rules, const std::string& fileName);
std::string GetHTMLColor(ColorValue color);
std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement);

// The page's lines (without line ends), in order.
std::vector<std::string> BuildWallpaperPageLines(const WallpaperSettings& settings, const PageContext& context);

// Writes the lines, each followed by CR LF, to sink.
void WriteWallpaperPage(const WallpaperSettings& settings, const PageContext& context, ByteSink& sink);
// Writes the page file; throws lumivane::Error("ファイル <path> を作成できません") when it cannot be created.
void WriteWallpaperPage(const WallpaperSettings& settings, const PageContext& context, const std::string& path);

} // namespace lumivane
