/*
 * Parses the argument list shared by the folder commands: display switches with their whole-number
 * operands, the command's own switches through a callback, and exactly one folder operand that
 * must exist. ParseFolderCommand walks the list with one index, and each taker advances that index
 * past what it consumed. It tries the display switches first, then the command's own switch, and
 * takes any remaining argument not starting with '-' as DIR. Every usage error is printed with the
 * command prefix and usage text, and the caller turns the false result into exit code 2.
 */
#include "DisplayOptions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "lumivane/FileSystem.h"

namespace lumivane::cli {

namespace {

// Accepts only a complete base-10 conversion inside int32, so "2147483648" fails while
// "-2147483648" passes; leading whitespace and a sign are allowed, as strtoll allows them.
bool ParseInt32(const std::string& text, int32_t& value) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    // strtoll may stop early, so *end must be the terminator; errno catches text beyond long long.
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

bool TakeNumbers(const std::vector<std::string>& args, std::size_t& i, std::size_t count, int32_t* out,
                 std::string& error) {
    const std::string& name = args[i];
    // args[i] is the switch itself, so count operands need indices i+1..i+count below size; e.g.
    // --screen at i=3 needs size of at least 6.
    if (i + count >= args.size()) {
        error = name + " needs " + std::to_string(count) + " numbers";
        return false;
    }
    for (std::size_t n = 0; n < count; ++n) {
        // out is filled in order, so on a failure earlier entries may already be written, but i
        // still points at the switch.
        if (!ParseInt32(args[i + 1 + n], out[n])) {
            error = name + ": '" + args[i + 1 + n] + "' is not a whole number";
            return false;
        }
    }
    // Skips the switch and its operands so the caller's loop resumes at the next unread argument.
    i += count + 1;
    return true;
}

} // namespace

// i is moved only on Taken; on NotMine or Bad it still points at args[i], so the caller can offer
// it elsewhere or report it.
OptionResult TakeDisplayOption(const std::vector<std::string>& args, std::size_t& i, DisplayOptions& options,
                               std::string& error) {
    const std::string& arg = args[i];
    if (arg == "--screen") {
        int32_t values[2];
        if (!TakeNumbers(args, i, 2, values, error)) {
            return OptionResult::Bad;
        }
        options.screen = Size{values[0], values[1]};
        return OptionResult::Taken;
    }
    if (arg == "--workarea") {
        int32_t values[4];
        if (!TakeNumbers(args, i, 4, values, error)) {
            return OptionResult::Bad;
        }
        // Numbers are stored as given, in L T R B order, with no check that right exceeds left.
        options.workArea = Rect{values[0], values[1], values[2], values[3]};
        return OptionResult::Taken;
    }
    if (arg == "--not-use-taskbar") {
        options.notUseTaskbar = true;
        ++i;
        return OptionResult::Taken;
    }
    return OptionResult::NotMine;
}

bool ParseFolderCommand(const std::string& command, const char* usage, const std::vector<std::string>& args,
                        const OwnSwitch& ownSwitch, FolderCommand& result) {
    const std::string prefix = "lumivane-cli " + command + ": ";
    // Every branch either advances i or returns, so the loop cannot stall on one argument.
    for (std::size_t i = 0; i < args.size();) {
        std::string error;
        const OptionResult display = TakeDisplayOption(args, i, result.display, error);
        if (display == OptionResult::Taken) {
            continue;
        }
        // A malformed display switch skips the command's own switch and keeps the error text the
        // display taker set.
        const int used = display == OptionResult::Bad ? -1 : ownSwitch(args, i, error);
        if (used < 0) {
            std::fprintf(stderr, "%s%s\n%s", prefix.c_str(), error.c_str(), usage);
            return false;
        }
        if (used > 0) {
            i += static_cast<std::size_t>(used);
            continue;
        }
        // Only one DIR is allowed; an empty argument, or a dash argument no taker claimed, is
        // unknown, e.g. "DIR --bogus" fails here.
        if (!result.dir.empty() || args[i].empty() || args[i][0] == '-') {
            std::fprintf(stderr, "%sunexpected argument '%s'\n%s", prefix.c_str(), args[i].c_str(), usage);
            return false;
        }
        result.dir = args[i++];
    }
    if (result.dir.empty()) {
        std::fputs(usage, stderr);
        return false;
    }
    // The check uses DIR as written, relative to the current folder.
    if (!DirectoryExists(result.dir)) {
        std::fprintf(stderr, "%s%s is not a folder\n", prefix.c_str(), result.dir.c_str());
        return false;
    }
    return true;
}

// Trailing slashes collapse to one: "a//" gives "a/", "/" stays "/", and "" gives "/".
std::string AsProgramFolder(const std::string& dir) {
    std::string folder = dir;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder != "/") {
        folder += '/';
    }
    return folder;
}

} // namespace lumivane::cli
