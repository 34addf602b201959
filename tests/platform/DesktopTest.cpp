/*
 * Tests how the desktop background setting and its autostart entry are stored under the XDG config
 * folder. It also covers the limit on path length, quoting in the autostart Exec line, the errors
 * raised when a file cannot be created, and the per-display host lock. The DesktopTest fixture
 * points the environment at a temporary folder for each test and restores it afterwards. Lock
 * tests run the competing side in child processes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "TempDir.h"
#include "lumivane/Desktop.h"
#include "lumivane/Error.h"
#include "lumivane/PathRules.h"

namespace lumivane {
namespace {

using test::TempDir;

// Points the XDG config folder into a temporary folder and removes the display, so that nothing
// here touches the user's setting or starts a desktop host; restores the environment afterwards.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME", "DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            // An unset variable is saved as nullopt so TearDown can unset it again instead of
            // setting it to an empty value.
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        setenv("XDG_CONFIG_HOME", m_dir.file("config").c_str(), 1);
        setenv("HOME", m_dir.file("home").c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

    std::string settingFile() const { return m_dir.file("config/lumivane/desktop-background"); }
    std::string autostartFile() const { return m_dir.file("config/autostart/lumivane-desktop.desktop"); }

    // Runs body in a child process (record locks do not conflict inside one process); its result.
    static int InChild(const std::function<int()>& body) {
        // The child leaves through _exit with the body's result, skipping atexit handlers and
        // static destructors; the parent maps any abnormal end to -1.
        pid_t child = fork();
        if (child == 0) {
            _exit(body());
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir m_dir;
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_F(DesktopTest, PathLongerThan259Utf16UnitsClearsTheSetting) {
    struct Case {
        std::string path;
        std::string stored;
    };
    // One slash, 254 letters and a 4-character extension make 259 units.
    const std::string ascii259 = "/" + std::string(254, 'a') + ".htm";       // 259 units
    std::string wide = "/";
    for (int i = 0; i < 254; ++i) {
        wide += "壁"; // three bytes, one unit
    }
    wide += ".htm";
    // Worked: ascii259 plus one letter is 260 units, so the setting is cleared. wide is 767 bytes
    // but 259 units, so it is kept. The last case is 1 + 2 + 257 = 260 units, so it is cleared.
    const Case cases[] = {
        {ascii259, ascii259},
        {ascii259 + "x", ""},
        {wide, wide},
        {"/\xF0\x9F\x8C\x85" + ascii259.substr(2), ""}, // a character outside the BMP takes two units
    };
    for (const Case& c : cases) {
        // A value is set first so that a cleared result shows the long path removed the setting,
        // not that it was left unchanged.
        SetDesktopBackground("/before.htm");
        SetDesktopBackground(c.path);
        EXPECT_EQ(CurrentDesktopBackground(), c.stored) << c.path.size();
    }
}

TEST_F(DesktopTest, SettingIsStoredAndReadBack) {
    EXPECT_EQ(CurrentDesktopBackground(), "") << "never set";
    const std::string paths[] = {
        "/home/user/lumivane/data/Lumivane.htm",
        "/home/ユーザー/壁紙 ツール/data/Lumivane.htm",
        "/tmp/it's [1] $HOME\\x.htm",
        "",
    };
    for (const std::string& path : paths) {
        SetDesktopBackground(path);
        EXPECT_EQ(CurrentDesktopBackground(), path);
        EXPECT_EQ(m_dir.read("config/lumivane/desktop-background"), path) << "the file holds the path alone";
        // Replaced through a temporary file and a rename: nothing else is left in the folder, and no
        // host lock was taken since there is no display.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.file("config/lumivane")), {}), 1);
    }
}

TEST_F(DesktopTest, ConfigFolderFollowsTheXdgRules) {
    EXPECT_EQ(DesktopSettingPath(), settingFile());
    EXPECT_EQ(DesktopAutostartPath(), autostartFile());
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of HOME/.config.
    for (const char* ignored : {"", "relative/config"}) {
        setenv("XDG_CONFIG_HOME", ignored, 1);
        EXPECT_EQ(DesktopSettingPath(), m_dir.file("home/.config/lumivane/desktop-background")) << ignored;
    }
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DesktopAutostartPath(), m_dir.file("home/.config/autostart/lumivane-desktop.desktop"));
}

TEST_F(DesktopTest, AutostartEntryBringsTheHostBackAtLogin) {
    SetDesktopBackground("/home/user/data/Lumivane.htm");
    std::string entry = m_dir.read("config/autostart/lumivane-desktop.desktop");
    EXPECT_EQ(entry, DesktopAutostartEntry(ExecutableFolder() + "lumivane-desktop"));
    // rfind from position 0 can match only at the start, so this checks the opening lines of the
    // entry.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\nType=Application\n", 0), 0u) << entry;

    SetDesktopBackground("");
    EXPECT_FALSE(std::filesystem::exists(autostartFile())) << "a cleared setting starts nothing at login";
    SetDesktopBackground("");
    EXPECT_EQ(CurrentDesktopBackground(), "") << "clearing twice is fine";
}

TEST(DesktopAutostartEntry, ExecLineQuotesAndEscapesThePath) {
    struct Row {
        const char* name;
        std::string host;
        std::string exec;
    };
    // Worked: a space puts the path in quotes. Inside quotes, $, ` and " each get a backslash that
    // appears doubled in the file, and a backslash in the path becomes four. A % is doubled even
    // without quotes.
    const Row rows[] = {
        {"plain", "/usr/local/bin/lumivane-desktop", "Exec=/usr/local/bin/lumivane-desktop\n"},
        {"space", "/opt/My Tools/lumivane-desktop", "Exec=\"/opt/My Tools/lumivane-desktop\"\n"},
        {"shell characters", "/opt/a$b`c\"d/x", "Exec=\"/opt/a\\\\$b\\\\`c\\\\\"d/x\"\n"},
        {"backslash", "/opt/a\\b/x", "Exec=\"/opt/a\\\\\\\\b/x\"\n"},
        {"field code", "/opt/100%/x", "Exec=/opt/100%%/x\n"},
        {"Japanese", "/opt/壁紙/lumivane-desktop", "Exec=/opt/壁紙/lumivane-desktop\n"},
    };
    for (const Row& row : rows) {
        std::string entry = DesktopAutostartEntry(row.host);
        // Searching with the preceding newline makes the Exec line match only at the start of a
        // line.
        EXPECT_NE(entry.find("\n" + row.exec), std::string::npos) << row.name << ":\n" << entry;
    }
}

TEST_F(DesktopTest, StoringFailsWithTheFileCreationError) {
    struct Row {
        const char* name;
        std::function<void()> prepare;
        std::string failingPath;
    };
    // Each row blocks a different file: a plain file where the config folder must go, a folder at
    // the setting path, or a folder at the autostart path.
    const Row rows[] = {
        {"config folder under a file",
         [&] {
             m_dir.write("plain-file", "x");
             setenv("XDG_CONFIG_HOME", m_dir.file("plain-file/config").c_str(), 1);
         },
         m_dir.file("plain-file/config/lumivane/desktop-background")},
        {"setting path is a folder",
         [&] { std::filesystem::create_directories(m_dir.path() / "config/lumivane/desktop-background"); },
         settingFile()},
        {"autostart path is a folder",
         [&] { std::filesystem::create_directories(m_dir.path() / "config/autostart/lumivane-desktop.desktop"); },
         autostartFile()},
    };
    for (const Row& row : rows) {
        // Reset before every row, since the first row points it elsewhere.
        setenv("XDG_CONFIG_HOME", m_dir.file("config").c_str(), 1);
        row.prepare();
        try {
            SetDesktopBackground("/home/user/data/Lumivane.htm");
            ADD_FAILURE() << row.name << ": no error";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), "ファイル " + row.failingPath + " を作成できません") << row.name;
        }
        // Removing the config folder keeps one row's obstacle out of the next row.
        std::filesystem::remove_all(m_dir.path() / "config");
    }
}

TEST_F(DesktopTest, OneHostPerUserAndDisplay) {
    // A descriptor at or above 0 means this process holds the lock; -1 means another process holds
    // it.
    int held = LockDesktopHost(":5");
    ASSERT_GE(held, 0);
    // Another process sees the lock of display :5 taken and the one of :6 free.
    EXPECT_EQ(InChild([] { return DesktopHostRunning(":5") ? 1 : 0; }), 1);
    EXPECT_EQ(InChild([] { return LockDesktopHost(":5") == -1 ? 1 : 0; }), 1);
    EXPECT_EQ(InChild([] { return DesktopHostRunning(":6") ? 1 : 0; }), 0);
    EXPECT_EQ(InChild([] { return LockDesktopHost(":6") >= 0 ? 1 : 0; }), 1);
    // Asking does not take the lock: the asker can still become the host afterwards.
    EXPECT_EQ(InChild([] { return !DesktopHostRunning(":7") && LockDesktopHost(":7") >= 0 ? 1 : 0; }), 1);
    // Closing the descriptor drops the record lock.
    close(held);
    EXPECT_EQ(InChild([] { return DesktopHostRunning(":5") ? 1 : 0; }), 0) << "released with its holder";
}

TEST_F(DesktopTest, LockFileStaysInTheConfigFolderForAnyDisplayName) {
    // Names with colons, slashes and dots must still map to a file directly inside the config
    // folder.
    for (const char* display : {":0", "localhost:10.0", "/run/user/0/wayland-0", "../x"}) {
        std::string path = DesktopHostLockPath(display);
        std::string folder = LumivaneConfigFolder() + "/";
        ASSERT_EQ(path.rfind(folder, 0), 0u) << display;
        // No slash after the folder prefix means the name cannot reach a subfolder or a parent
        // folder.
        EXPECT_EQ(path.find('/', folder.size()), std::string::npos) << path;
    }
    EXPECT_NE(DesktopHostLockPath(":0"), DesktopHostLockPath(":1"));
}

} // namespace
} // namespace lumivane
