/*
 * Entry point of the command-line tool: dispatches on the first argument to the effect, page or
 * apply runner and returns that runner's exit code unchanged. With no argument the usage goes to
 * stderr with code 2, while --help or -h print it to stdout with code 0. Any other command word is
 * reported together with the usage and code 2.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

const char* const kUsage =
    "Usage:\n"
    "  lumivane-cli effect INDEX INPUT OUTPUT\n"
    "      Runs image effect INDEX (0 none, 1 grayscale, 2 two-level, 3 sepia, 4 ocean blue, 5 blur,\n"
    "      6 jagged mosaic, 7 emboss, 8 negative; other values none) on a BMP or JPEG file and writes\n"
    "      OUTPUT as BMP (.bmp) or progressive JPEG at quality 100 (.jpg, .jpeg).\n"
    "  lumivane-cli page DIR [--screen W H] [--workarea L T R B] [--not-use-taskbar] [--windows EXEDIR]\n"
    "      Loads DIR/LumivaneSetting.ini and prints the wallpaper page that Apply would write with DIR\n"
    "      as the program folder; --windows EXEDIR prints it as on Japanese Windows (Shift-JIS, \\ paths)\n"
    "      with EXEDIR (e.g. C:\\Tools\\) as the program folder. Without a display the screen is\n"
    "      1024 x 768 and the work area 0 0 1024 768.\n"
    "  lumivane-cli apply DIR [--screen W H] [--workarea L T R B] [--not-use-taskbar] [--no-install]\n"
    "      Loads DIR/LumivaneSetting.ini and runs Apply with DIR as the program folder.\n"
    "\n"
    "Exit codes: 0 done, 1 user error (status text), 2 error (message on stderr).\n";

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::string command = argv[1];
    // argv + 2 drops the program name and the command word, so each runner sees only its own
    // arguments; with argc 2 the list is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "effect") {
        return lumivane::cli::RunEffect(args);
    }
    if (command == "page") {
        return lumivane::cli::RunPage(args);
    }
    if (command == "apply") {
        return lumivane::cli::RunApply(args);
    }
    std::fprintf(stderr, "lumivane-cli: unknown command '%s'\n%s", command.c_str(), kUsage);
    return 2;
}
