/*
 * Implements the page command: loads the settings file from DIR, copies the display options into a
 * page context and streams the generated wallpaper page to standard output. The --windows switch,
 * handled through the shared parser's callback, changes the path rules and program folder the page
 * is written with, while the settings are still read from DIR with POSIX rules. Load and write
 * failures go to stderr with exit code 2, and a configuration with no enabled slot gives exit code
 * 1 before anything is printed.
 */
#include <cstdio>
#include <exception>
#include <string>

#include "Commands.h"
#include "DisplayOptions.h"
#include "lumivane/Error.h"
#include "lumivane/SettingsFile.h"
#include "lumivane/WallpaperPage.h"

namespace lumivane::cli {

namespace {

constexpr const char* kPageUsage =
    "usage: lumivane-cli page DIR [--screen W H] [--workarea L T R B] [--not-use-taskbar] [--windows EXEDIR]\n";

// Forwards each chunk of the page straight to stdout; a short write throws, so RunPage reports
// exit code 2 rather than ending with a partial page and code 0.
class StdoutSink : public ByteSink {
public:
    void write(std::string_view bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
            throw Error("cannot write to standard output");
        }
    }
};

// The executable folder always ends in a separator; EXEDIR may be given without one.
std::string AsWindowsFolder(const std::string& folder) {
    // A folder whose last separator is its final character is kept; otherwise a backslash is
    // added, e.g. C:\Tools becomes C:\Tools\.
    const PathRules& rules = PathRules::Windows();
    const std::size_t last = rules.lastSeparator(folder);
    return last != std::string::npos && last + 1 == folder.size() ? folder : folder + '\\';
}

} // namespace

int RunPage(const std::vector<std::string>& args) {
    std::string windowsFolder;
    bool windows = false;
    FolderCommand command;
    const auto windowsSwitch = [&](const std::vector<std::string>& list, std::size_t i, std::string& error) {
        if (list[i] != "--windows") {
            return 0;
        }
        // A second --windows, a missing operand or an empty one is rejected; returning 2 tells the
        // parser to skip both the switch and its folder.
        if (windows || i + 1 >= list.size() || list[i + 1].empty()) {
            error = "--windows needs one folder";
            return -1;
        }
        windows = true;
        windowsFolder = AsWindowsFolder(list[i + 1]);
        return 2;
    };
    if (!ParseFolderCommand("page", kPageUsage, args, windowsSwitch, command)) {
        return 2;
    }
    const DisplayOptions& display = command.display;
    const std::string& dir = command.dir;

    // The settings file is always read from DIR, as the window reads it at start-up.
    const std::string folder = AsProgramFolder(dir);
    IniTavoEnvironment env = IniTavoEnvironment::Native();
    // executablePath names a file inside DIR, so the store's application folder, and with it the
    // settings file, is resolved in DIR.
    env.rules = &PathRules::Posix();
    env.executablePath = folder + "lumivane";
    WallpaperSettings settings;
    try {
        const TIniTavo store = MakeSettingsStore(env);
        PrepareForLoad(settings);
        LoadSettings(store, settings);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    // The command-line flag replaces whatever value the settings file stored.
    settings.notUseTaskbar = display.notUseTaskbar;
    if (settings.enabledCount == 0) {
        std::fputs("エラー：画像が選択されていません\n", stderr);
        return 1;
    }

    PageContext context;
    // With --windows the page uses Windows path rules and EXEDIR as the program folder; otherwise
    // it uses POSIX rules and DIR.
    context.rules = windows ? &PathRules::Windows() : &PathRules::Posix();
    context.executableFolder = windows ? windowsFolder : folder;
    context.workArea = display.workArea;
    context.screen = display.screen;
    try {
        StdoutSink sink;
        WriteWallpaperPage(settings, context, sink);
        // fwrite may buffer, so a write error can appear only at the flush; checking it keeps exit
        // code 0 meaning the whole page was written.
        if (std::fflush(stdout) != 0) {
            throw Error("cannot write to standard output");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    return 0;
}

} // namespace lumivane::cli
