#pragma once

#include <cstdint>
#include <string>

#include "lumivane/Geometry.h"
#include "lumivane/IniTavo.h"
#include "lumivane/PathRules.h"
#include "lumivane/WallpaperSettings.h"

namespace lumivane {

// How the build talks to its caller: the window, the command line and the tests each plug in theirs.
class BuildHost {
public:
    virtual ~BuildHost() = default;
    virtual Rect workArea() = 0;
    virtual Size screenSize() = 0;
    // The status text; showAtOnce asks for a synchronous repaint before the build continues.
    virtual void setStatusText(const std::string& text, bool showAtOnce) = 0;
    virtual void beep() = 0;
    virtual void setApplyEnabled(bool enabled) = 0;
    // Installs path as the desktop background (empty clears it).
    virtual void setWallPaper(const std::string& path) = 0;
    // Progress of a copy in bytes; return false to cancel it.
    virtual bool copyProgress(uint64_t done, uint64_t total) {
        (void)done;
        (void)total;
        return true;
    }
    // A copy that could not be made. The build goes on (the copy is still recorded, as the shell's
    // copy never stopped the build); the host shows the message as a warning.
    virtual void reportCopyError(const std::string& message) { (void)message; }
};

struct BuildContext {
    const PathRules* rules = &PathRules::Native();
    std::string executableFolder; // with trailing separator
};

// The Apply command. User errors end it with a status text and a beep; raised errors propagate as
// lumivane::Error after the Apply button was enabled again (the status text stays at the step).
void BuildWallpaper(const WallpaperSettings& settings, const BuildContext& context, TIniTavo& iniTavoPict,
                    BuildHost& host);

// The copied-file list store as the window configures it: "Files.ini", ddApplication, fnDoubleQuote.
TIniTavo MakeCopiedFileListStore(IniTavoEnvironment env = IniTavoEnvironment::Native());

// Installs path through the platform backend; a path longer than 259 UTF-16 units clears the setting.
void SetWallPaper(const std::string& path);

} // namespace lumivane
