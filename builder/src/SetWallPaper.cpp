#include <string>

#include "lumivane/BuildWallpaper.h"
#include "lumivane/Desktop.h"

namespace lumivane {

namespace {

// Number of UTF-16 code units the UTF-8 text needs; malformed sequences count one unit a byte.
std::size_t Utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        if (i + len > text.size()) {
            len = 1;
        }
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

} // namespace

void SetWallPaper(const std::string& path) {
    // The shell's buffer holds 259 units and a terminating zero; a longer path converts to nothing.
    constexpr std::size_t kMaxUnits = 259;
    SetDesktopBackground(Utf16Length(path) > kMaxUnits ? std::string() : path);
}

} // namespace lumivane
