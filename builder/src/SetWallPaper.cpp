/*
 * Forwards the wallpaper path, unchanged, to the platform desktop backend.
 */
#include "lumivane/BuildWallpaper.h"
#include "lumivane/Desktop.h"

namespace lumivane {

void SetWallPaper(const std::string& path) {
    SetDesktopBackground(path);
}

} // namespace lumivane
