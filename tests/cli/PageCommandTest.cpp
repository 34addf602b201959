/*
 * Runs the built lumivane-cli "page" command in a child process against a temporary settings
 * folder and checks its standard output, error text and exit code. The fixture writes a settings
 * file into one temp folder and points XDG_CONFIG_HOME at a second. It splits the printed page on
 * CRLF so single lines can be matched. One test builds the same page in-process with the settings
 * and page functions and demands byte-for-byte equality, which ties the command's defaults (Posix
 * rules, the given folder, a 1024x768 display) to those calls. The other tests cover Windows mode,
 * display options, error exits and the help text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "RunProcess.h"
#include "TempDir.h"
#include "lumivane/BandLogic.h"
#include "lumivane/SettingsFile.h"
#include "lumivane/WallpaperPage.h"

namespace lumivane {
namespace {

using test::BuiltProgram;
using test::RunProcess;
using test::TempDir;

class PageCommandTest : public ::testing::Test {
protected:
    // Puts the subcommand name first and gives the child a configuration folder of its own through
    // XDG_CONFIG_HOME, so the running account's configuration plays no part in the run.
    test::ProcessResult Page(std::vector<std::string> args) {
        args.insert(args.begin(), "page");
        return RunProcess(BuiltProgram("lumivane-cli"), args, {"XDG_CONFIG_HOME=" + config.folder()});
    }
    // Every settings body gets the section header and CRLF line ends; the body must end each of
    // its own keys with CRLF.
    void WriteSettings(const std::string& body) { dir.write(kSettingsFileName, "[Lumivane]\r\n" + body); }
    // Splits on CRLF only. A trailing CRLF adds no empty last line, and text after the last CRLF
    // becomes a final line: "a\r\nb\r\n" gives {"a","b"}.
    static std::vector<std::string> Lines(const std::string& page) {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < page.size();) {
            const std::size_t end = page.find("\r\n", at);
            lines.push_back(page.substr(at, end - at));
            at = end == std::string::npos ? page.size() : end + 2;
        }
        return lines;
    }
    static bool HasLine(const std::string& page, const std::string& line) {
        const auto lines = Lines(page);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TempDir dir;
    TempDir config;
};

// Enables slots 1, 2 and 5 with boundaries 6 and 18, so the three bands run 0-6, 6-18 and 18-24.
// Slot 5's name holds an apostrophe to exercise escaping. The background 0x0080FFFF comes out as
// bgcolor #FFFF80, its low three bytes in reverse order.
const char* const kThreeSlots =
    "intChkCount=0\r\nintSplitter.0=6\r\nintSplitter.1=18\r\n"
    "chkPict.1=1\r\nchkPict.2=1\r\nchkPict.5=1\r\n"
    "edtFName.1=/pics/sunset.jpg\r\nedtFName.2=/anim/clock.swf\r\nedtFName.5=/pics/O'Neil.jpg\r\n"
    "edtSizeX.1=800\r\ncmbPosition.1=4\r\ncmbPosition.5=8\r\npnlBGround=0x0080FFFF\r\n";

TEST_F(PageCommandTest, PrintsThePageApplyWouldWrite) {
    WriteSettings(kThreeSlots);
    const auto result = Page({dir.path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty());

    // The same start-up and page, made in this process.
    IniTavoEnvironment env;
    env.rules = &PathRules::Posix();
    // The fake executable sits in the temp folder, so the store resolves to the file WriteSettings
    // wrote there.
    env.executablePath = dir.folder() + "lumivane";
    WallpaperSettings settings;
    PrepareForLoad(settings);
    LoadSettings(MakeSettingsStore(env), settings);
    StringSink sink;
    // The display passed here, 1024 by 768 at the origin, must match what the command assumes with
    // no display options, or the byte comparison below fails.
    WriteWallpaperPage(settings, PageContext{&PathRules::Posix(), dir.folder(), Rect{0, 0, 1024, 768}, Size{1024, 768}},
                       sink);
    EXPECT_EQ(result.out, sink.bytes());

    EXPECT_EQ(Lines(result.out).size(), 92u);
    EXPECT_TRUE(HasLine(result.out, "<title>Lumivane壁紙</title>"));
    // Every one of the five slots gets an entry, and disabled slots 3 and 4 get only the numbered
    // prefix. Each name is placed under data/ with its slot number in brackets, and the apostrophe
    // is escaped for the JavaScript string.
    EXPECT_TRUE(HasLine(result.out, "filenameArray=new Array('" + dir.folder() + "data/[1]sunset.jpg','" +
                                        dir.folder() + "data/[2]clock.swf','" + dir.folder() + "data/[3]','" +
                                        dir.folder() + "data/[4]','" + dir.folder() + "data/[5]O\\'Neil.jpg');"));
    // The mode values 4, 1 and 0 match the zero-based array positions of slots 5, 2 and 1. Later
    // checks override earlier ones, so hour 3 ends at 0 and hour 12 at 1.
    EXPECT_TRUE(HasLine(result.out, "mode=4;"));
    EXPECT_TRUE(HasLine(result.out, "if(today.getHours()<18){mode=1;}"));
    EXPECT_TRUE(HasLine(result.out, "if(today.getHours()<6){mode=0;}"));
    EXPECT_TRUE(HasLine(result.out, "document.write('<table width=\"1024\" height=\"768\" border=\"0\" frame=\"void\" "
                                    "bgcolor=\"#FFFF80\">');"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data")) << "the page command writes nothing";
}

TEST_F(PageCommandTest, WindowsModeUsesWindowsRulesAndShiftJis) {
    // Slot 1's name ends in a double-byte character whose second byte is 0x5C. Slot 5 is
    // drive-relative, so only O'Neil.jpg remains as its base name.
    WriteSettings("chkPict.1=1\r\nchkPict.2=1\r\nchkPict.5=1\r\nedtFName.1=D:\\pic\\\x83\x5C.jpg\r\n"
                  "edtFName.2=D:\\anim\\clock.swf\r\nedtFName.5=E:O'Neil.jpg\r\n");
    // The executable folder with and without its trailing backslash must give the same page.
    for (const std::string& exeDir : {std::string("C:\\Tools\\"), std::string("C:\\Tools")}) {
        const auto result = Page({dir.path().string(), "--windows", exeDir});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // In this mode the title is written as Shift JIS bytes.
        EXPECT_TRUE(HasLine(result.out, "<title>Lumivane\x95\xC7\x8E\x86</title>"));
        // Paths are built from EXEDIR with Windows separators, and every backslash byte is doubled
        // for the JavaScript string, including the 0x5C second byte in slot 1's name.
        EXPECT_TRUE(HasLine(result.out,
                            "filenameArray=new Array('C:\\\\Tools\\\\data\\\\[1]\x83\x5C\x5C.jpg','C:\\\\Tools"
                            "\\\\data\\\\[2]clock.swf','C:\\\\Tools\\\\data\\\\[3]','C:\\\\Tools\\\\data\\\\[4]',"
                            "'C:\\\\Tools\\\\data\\\\[5]O\\'Neil.jpg');"))
            << exeDir;
    }
}

TEST_F(PageCommandTest, DisplayOptionsSizeTheTable) {
    WriteSettings(kThreeSlots);
    // --screen sets the table size directly. A work area sizes it only together with
    // --not-use-taskbar, in either order; without that flag the table keeps the default 1024x768.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--screen", "1920", "1080"}, "width=\"1920\" height=\"1080\""},
        {{"--workarea", "0", "30", "1024", "768", "--not-use-taskbar"}, "width=\"1024\" height=\"768\""},
        {{"--not-use-taskbar", "--workarea", "0", "0", "1280", "994"}, "width=\"1280\" height=\"994\""},
        {{"--workarea", "0", "0", "1280", "994"}, "width=\"1024\" height=\"768\""},
    };
    for (const auto& [options, size] : cases) {
        std::vector<std::string> args{dir.path().string()};
        args.insert(args.end(), options.begin(), options.end());
        const auto result = Page(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(HasLine(result.out,
                            "document.write('<table " + size + " border=\"0\" frame=\"void\" bgcolor=\"#FFFF80\">');"))
            << size;
    }
}

TEST_F(PageCommandTest, NoSlotEnabledIsAUserError) {
    // An empty body and a slot that is switched off both count as nothing selected, the only case
    // shown that exits with 1.
    for (const std::string& body : {std::string(), std::string("chkPict.1=0\r\nedtFName.1=/a.jpg\r\n")}) {
        WriteSettings(body);
        const auto result = Page({dir.path().string()});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "エラー：画像が選択されていません\n");
        EXPECT_TRUE(result.out.empty());
    }
}

TEST_F(PageCommandTest, LoadErrorExitsWithTwo) {
    // colImgColor.2 fails to parse, and the message shows the value rebuilt with "$" in place of
    // "0x". A load error exits with 2, the same code as bad arguments.
    WriteSettings("chkPict.1=1\r\ncolImgColor.2=0xZZ\r\n");
    const auto result = Page({dir.path().string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "'$ZZ' は整数ではありません\n");
    EXPECT_TRUE(result.out.empty());
}

TEST_F(PageCommandTest, BadArgumentsShowUsage) {
    const std::string folder = dir.path().string();
    // No folder, a short --screen, a non-numeric size, --windows with no EXEDIR, an unknown
    // option, a second folder and a folder that does not exist.
    const std::vector<std::string> cases[] = {
        {},
        {"--screen", "1024"},
        {folder, "--screen", "1024", "x"},
        {folder, "--windows"},
        {folder, "--frobnicate"},
        {folder, folder},
        {(dir.path() / "missing").string()},
    };
    for (const auto& args : cases) {
        const auto result = Page(args);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_FALSE(result.err.empty());
        EXPECT_TRUE(result.out.empty());
    }
    // Only the no-argument case is checked for the usage line itself.
    EXPECT_NE(Page({}).err.find("usage: lumivane-cli page DIR"), std::string::npos);
}

TEST_F(PageCommandTest, HelpNamesThePageCommand) {
    const auto result = RunProcess(BuiltProgram("lumivane-cli"), {"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("lumivane-cli page DIR"), std::string::npos);
    EXPECT_NE(result.out.find("--windows EXEDIR"), std::string::npos);
}

TEST_F(PageCommandTest, BasicExampleMakesATwoBandPage) {
    // The examples folder is found two levels above the test data folder.
    const std::filesystem::path example =
        std::filesystem::path(LUMIVANE_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "basic";
    const auto result = Page({example.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // One line fewer than the three-band page: the mode starts at 1 and has a single check, before
    // hour 18.
    EXPECT_EQ(Lines(result.out).size(), 91u);
    EXPECT_TRUE(HasLine(result.out, "mode=1;"));
    EXPECT_TRUE(HasLine(result.out, "if(today.getHours()<18){mode=0;}"));
    EXPECT_NE(result.out.find("data/[1]morning.bmp'"), std::string::npos);
    EXPECT_NE(result.out.find("data/[2]evening.jpg'"), std::string::npos);
}

} // namespace
} // namespace lumivane
