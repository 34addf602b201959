/*
 * Finds the running program's path and folder on POSIX systems by reading the /proc/self/exe link,
 * and makes the POSIX path rules the native ones.
 */
#include <unistd.h>

#include <string>
#include <vector>

#include "lumivane/PathRules.h"

namespace lumivane {

const PathRules& PathRules::Native() {
    return Posix();
}

std::string ExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::string();
        }
        // readlink adds no terminator and cuts silently, so a result filling the whole buffer may
        // be truncated; the buffer doubles and the read repeats.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableFolder() {
    return PathRules::Posix().folderPart(ExecutablePath());
}

} // namespace lumivane
