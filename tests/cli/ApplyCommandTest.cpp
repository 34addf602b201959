/*
 * Drives the built command-line program's apply subcommand against a temporary folder holding a
 * settings file, and checks its status output, exit codes and the files it leaves. The fixture
 * keeps two folders: dir is the program folder with settings and pictures, and config is passed as
 * XDG_CONFIG_HOME so a run can be checked for installing nothing. Exit code 0 means success, 1 a
 * user error shown as the last status line, and 2 a raised error with its message on stderr.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RunProcess.h"
#include "TempDir.h"

namespace lumivane {
namespace {

using test::BuiltProgram;
using test::RunProcess;
using test::TempDir;

class ApplyCommandTest : public ::testing::Test {
protected:
    // Always passes --no-install and the fixture's config home; extra arguments are appended after
    // them.
    test::ProcessResult Apply(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"apply", dir.folder(), "--no-install"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProcess(BuiltProgram("lumivane-cli"), args, {"XDG_CONFIG_HOME=" + config.folder()});
    }

    // The settings file has one section and CRLF line ends, and each key carries its slot number
    // after the dot.
    void WriteSettings(const std::string& body) { dir.write("LumivaneSetting.ini", "[Lumivane]\r\n" + body); }

    TempDir dir;
    TempDir config;
};

TEST_F(ApplyCommandTest, PrintsEachStatusLineAndSucceeds) {
    dir.write("pics/a.gif", "GIF89a");
    WriteSettings("chkPict.2=1\r\nedtFName.2=" + dir.file("pics/a.gif") + "\r\n");
    const std::string before = dir.read("LumivaneSetting.ini");

    auto result = Apply();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "前回の壁紙ファイルを消去しています...\n"
                          "必要なファイルをコピーしています...\n"
                          "画像にエフェクトを加えています...\n"
                          "ソースコードを作成しています...\n"
                          "Windowsに設定しています...\n"
                          "設定完了\n");
    // Slot 2's copy is named [2] plus the source's file name inside the data folder.
    EXPECT_EQ(dir.read("data/[2]a.gif"), "GIF89a");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "data" / "Lumivane.htm"));
    EXPECT_EQ(dir.read("LumivaneSetting.ini"), before) << "the settings file is only read";
    EXPECT_FALSE(std::filesystem::exists(config.path() / "lumivane")) << "--no-install installs nothing";
}

TEST_F(ApplyCommandTest, RelativeFolderIsTakenFromTheWorkingFolder) {
    dir.write("app/pics/a.gif", "GIF89a");
    dir.write("app/LumivaneSetting.ini",
              "[Lumivane]\r\nchkPict.1=1\r\nedtFName.1=" + dir.file("app/pics/a.gif") + "\r\n");
    const auto previous = std::filesystem::current_path();
    // The working folder changes for the whole test process and is restored right after the run,
    // so the relative argument app resolves under dir.
    std::filesystem::current_path(dir.path());
    auto result = RunProcess(BuiltProgram("lumivane-cli"), {"apply", "app", "--no-install"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Files.ini records the copy by its absolute path even though the folder was given as a
    // relative path.
    EXPECT_NE(dir.read("app/Files.ini").find("File1=\"" + dir.folder() + "app/data/[1]a.gif\""), std::string::npos)
        << dir.read("app/Files.ini");
}

TEST_F(ApplyCommandTest, UserErrorsExitWithOneAndTheirStatusLast) {
    auto nothing = Apply();
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.out, "エラー：画像が選択されていません\n");
    // Even with nothing selected, the run has already created the data folder.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data")) << "the data folder is made as at start-up";

    WriteSettings("chkPict.4=1\r\nedtFName.4=/no/such/file.jpg\r\n");
    auto missing = Apply();
    EXPECT_EQ(missing.exitCode, 1);
    // The status stops after the copy step, and the error line takes the place of the steps that
    // would follow.
    EXPECT_EQ(missing.out, "前回の壁紙ファイルを消去しています...\n"
                           "必要なファイルをコピーしています...\n"
                           "エラー：画像４(/no/such/file.jpg)が存在しません\n");
}

TEST_F(ApplyCommandTest, RaisedErrorsExitWithTwoAndTheirMessageOnStderr) {
    WriteSettings("colImgColor.0=\r\n");
    auto load = Apply();
    EXPECT_EQ(load.exitCode, 2);
    // A settings value that fails to parse stops the run before any status line is printed.
    EXPECT_EQ(load.err, "'$' は整数ではありません\n");
    EXPECT_EQ(load.out, "");

    dir.write("pics/broken.bmp", "BM not really a bitmap");
    WriteSettings("chkPict.1=1\r\nedtFName.1=" + dir.file("pics/broken.bmp") + "\r\n");
    auto broken = Apply();
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_EQ(broken.err, "ビットマップイメージが不正です\n");
    const std::string lastLine = "画像にエフェクトを加えています...\n";
    ASSERT_GE(broken.out.size(), lastLine.size());
    EXPECT_EQ(broken.out.substr(broken.out.size() - lastLine.size()), lastLine) << "the status stays at the step";

    // Without a folder argument, the usage error also exits with 2.
    auto usage = RunProcess(BuiltProgram("lumivane-cli"), {"apply"});
    EXPECT_EQ(usage.exitCode, 2);
}

} // namespace
} // namespace lumivane
