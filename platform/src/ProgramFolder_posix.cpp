#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lumivane/PathRules.h"

namespace lumivane {

std::string ProgramFolder() {
    const std::string executableFolder = ExecutableFolder();
    if (::access(executableFolder.c_str(), W_OK) == 0) {
        return executableFolder;
    }
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base = dataHome && dataHome[0] == '/' ? std::string(dataHome)
                                                      : std::string(home && *home ? home : "/tmp") + "/.local/share";
    const std::string folder = base + "/lumivane";
    // A folder that cannot be made shows later as the program's own error for the file it cannot write.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder + "/";
}

} // namespace lumivane
