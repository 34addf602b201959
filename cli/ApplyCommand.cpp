#include <cstdio>
#include <filesystem>
#include <string>

#include "Commands.h"
#include "DisplayOptions.h"
#include "lumivane/BuildWallpaper.h"
#include "lumivane/Error.h"
#include "lumivane/FileSystem.h"
#include "lumivane/SettingsFile.h"

namespace lumivane::cli {

namespace {

constexpr const char* kApplyUsage =
    "usage: lumivane-cli apply DIR [--screen W H] [--workarea L T R B] [--not-use-taskbar] [--no-install]\n";

// Prints every status text as one line, in order; installs the page unless told not to.
class ConsoleBuildHost : public BuildHost {
public:
    ConsoleBuildHost(const DisplayOptions& display, bool install) : m_display(display), m_install(install) {}

    Rect workArea() override { return m_display.workArea; }
    Size screenSize() override { return m_display.screen; }
    void setStatusText(const std::string& text, bool) override {
        m_lastStatus = text;
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    void beep() override {}
    void setApplyEnabled(bool) override {}
    void setWallPaper(const std::string& path) override {
        if (m_install) {
            SetWallPaper(path);
        }
    }
    void reportCopyError(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }

    const std::string& lastStatus() const { return m_lastStatus; }

private:
    DisplayOptions m_display;
    bool m_install;
    std::string m_lastStatus;
};

} // namespace

int RunApply(const std::vector<std::string>& args) {
    bool install = true;
    FolderCommand command;
    const auto noInstall = [&install](const std::vector<std::string>& list, std::size_t i, std::string&) {
        if (list[i] != "--no-install") {
            return 0;
        }
        install = false;
        return 1;
    };
    if (!ParseFolderCommand("apply", kApplyUsage, args, noInstall, command)) {
        return 2;
    }
    const DisplayOptions& display = command.display;
    const std::string& dir = command.dir;

    // The copies' paths and the installed page must still name the right files from any working
    // folder, so a relative DIR is taken from the current one.
    const std::string folder = AsProgramFolder(std::filesystem::absolute(dir).string());
    IniTavoEnvironment env = IniTavoEnvironment::Native();
    env.executablePath = folder + "lumivane";
    BuildContext context{&PathRules::Native(), folder};
    ConsoleBuildHost host(display, install);
    try {
        // As the window starts: the stores resolve their files, the data folder is made when missing,
        // and the saved settings are loaded.
        TIniTavo settingsStore = MakeSettingsStore(env);
        TIniTavo copiedFiles = MakeCopiedFileListStore(env);
        const std::string dataFolder = folder + "data";
        if (!DirectoryExists(dataFolder)) {
            CreateFolder(dataFolder);
        }
        WallpaperSettings settings;
        PrepareForLoad(settings);
        LoadSettings(settingsStore, settings);
        settings.notUseTaskbar = display.notUseTaskbar;

        BuildWallpaper(settings, context, copiedFiles, host);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    return host.lastStatus() == "設定完了" ? 0 : 1;
}

} // namespace lumivane::cli
