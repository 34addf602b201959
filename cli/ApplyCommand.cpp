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
    DisplayOptions display;
    bool install = true;
    std::string dir;
    for (std::size_t i = 0; i < args.size();) {
        std::string error;
        switch (TakeDisplayOption(args, i, display, error)) {
        case OptionResult::Taken:
            continue;
        case OptionResult::Bad:
            std::fprintf(stderr, "lumivane-cli apply: %s\n%s", error.c_str(), kApplyUsage);
            return 2;
        case OptionResult::NotMine:
            break;
        }
        if (args[i] == "--no-install") {
            install = false;
        } else if (dir.empty() && !args[i].empty() && args[i][0] != '-') {
            dir = args[i];
        } else {
            std::fprintf(stderr, "lumivane-cli apply: unexpected argument '%s'\n%s", args[i].c_str(), kApplyUsage);
            return 2;
        }
        ++i;
    }
    if (dir.empty()) {
        std::fputs(kApplyUsage, stderr);
        return 2;
    }
    if (!DirectoryExists(dir)) {
        std::fprintf(stderr, "lumivane-cli apply: %s is not a folder\n", dir.c_str());
        return 2;
    }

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
