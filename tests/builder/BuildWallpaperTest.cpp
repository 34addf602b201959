/*
 * Runs BuildWallpaper directly, without the window, against a temporary program folder holding a
 * data subfolder and the copied-file list, plus a second folder of source pictures. RecordingHost
 * turns every callback into a line of text, so each test compares the order of status texts,
 * beeps, button switching and wallpaper calls. Build() clears that log, runs one build and returns
 * the message of a raised Error, so a failure reported through the status line (empty return) is
 * told apart from one raised. The tests cover deleting the last build's copies by Files.ini's
 * Count, copying as "[slot]name", the list rewrite, the page and the picture effects.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "lumivane/BandLogic.h"
#include "lumivane/Bitmap.h"
#include "lumivane/BmpCodec.h"
#include "lumivane/BuildWallpaper.h"
#include "lumivane/Error.h"
#include "lumivane/JpegCodec.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Records what the build tells its caller.
class RecordingHost : public BuildHost {
public:
    Rect workArea() override { return Rect{0, 0, 1024, 738}; }
    Size screenSize() override { return Size{1024, 768}; }
    // Statuses shown at once are logged with "status! ", others with "status ", so tests can tell
    // the two apart.
    void setStatusText(const std::string& text, bool showAtOnce) override {
        events.push_back((showAtOnce ? "status! " : "status ") + text);
    }
    void beep() override { events.push_back("beep"); }
    void setApplyEnabled(bool enabled) override { events.push_back(enabled ? "enable" : "disable"); }
    // The path follows one space, so an empty path is logged as "wallpaper " with a trailing
    // space.
    void setWallPaper(const std::string& path) override { events.push_back("wallpaper " + path); }
    void reportCopyError(const std::string& message) override { events.push_back("copy error " + message); }

    std::vector<std::string> events;
};

class BuildWallpaperTest : public ::testing::Test {
protected:
    // store is built from dir in the initialiser list; this works because dir is declared before
    // store and so constructed first, and reordering the fields would hand MakeStore an unbuilt
    // folder.
    BuildWallpaperTest() : store(MakeStore()) { fs::create_directory(dir.path() / "data"); }

    // The store is placed by an executable path naming a file lumivane in dir, and FilesIni reads
    // the list back as Files.ini in dir.
    TIniTavo MakeStore() {
        IniTavoEnvironment env;
        env.rules = &PathRules::Posix();
        env.executablePath = dir.file("lumivane");
        return MakeCopiedFileListStore(env);
    }

    // Slot numbers run 1 to 5 and index slots from 0; SwitchSlot then turns the slot on.
    void Enable(int slot, const std::string& fileName, int effect = 0) {
        settings.slots[slot - 1].fileName = fileName;
        settings.slots[slot - 1].effect = effect;
        SwitchSlot(settings, slot, true);
    }

    // Runs the build; returns the message of a raised error, or an empty text.
    std::string Build() {
        // The log is cleared on each call, since some tests build twice and read only the latest
        // events.
        host.events.clear();
        try {
            BuildWallpaper(settings, BuildContext{&PathRules::Posix(), dir.folder()}, store, host);
        } catch (const Error& error) {
            return error.what();
        }
        return {};
    }

    // folder() ends in a separator, so appending "data/" gives an absolute path inside the data
    // folder.
    std::string Data(const std::string& name) const { return dir.folder() + "data/" + name; }
    std::string FilesIni() const { return dir.read("Files.ini"); }

    TempDir dir;
    TempDir sources;
    TIniTavo store;
    WallpaperSettings settings;
    RecordingHost host;
};

TEST_F(BuildWallpaperTest, NothingEnabledStopsBeforeTouchingAnyFile) {
    // No exception: the error goes to the status line between disable and enable, and Files.ini is
    // never created.
    EXPECT_EQ(Build(), "");
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"disable", "beep", "status エラー：画像が選択されていません", "enable"}));
    EXPECT_FALSE(fs::exists(dir.path() / "Files.ini"));
}

TEST_F(BuildWallpaperTest, FirstBuildCopiesListsWritesAndInstallsThePage) {
    sources.write("clock.swf", "FWS-movie");
    sources.write("sea.gif", "GIF89a-picture");
    Enable(1, sources.file("sea.gif"));
    Enable(3, sources.file("clock.swf"));

    EXPECT_EQ(Build(), "");

    const std::string page = Data("Lumivane.htm");
    // Each stage announces itself at once in this order, the backend gets an empty path before the
    // page, and the final status comes after the button is enabled.
    EXPECT_EQ(host.events, (std::vector<std::string>{
                               "disable",
                               "status! 前回の壁紙ファイルを消去しています...",
                               "status! 必要なファイルをコピーしています...",
                               "status! 画像にエフェクトを加えています...",
                               "status! ソースコードを作成しています...",
                               "status! Windowsに設定しています...",
                               "wallpaper ",
                               "wallpaper " + page,
                               "enable",
                               "status 設定完了",
                           }));
    EXPECT_EQ(dir.read("data/[1]sea.gif"), "GIF89a-picture");
    EXPECT_EQ(dir.read("data/[3]clock.swf"), "FWS-movie");
    // Entries are numbered in slot order, quoted, and followed by Count.
    EXPECT_EQ(FilesIni(), "[Files]\r\nFile1=\"" + Data("[1]sea.gif") + "\"\r\nFile2=\"" + Data("[3]clock.swf") +
                              "\"\r\nCount=2\r\n");
    EXPECT_TRUE(fs::is_regular_file(page));
    EXPECT_EQ(sources.read("sea.gif"), "GIF89a-picture") << "the source is never written";
}

TEST_F(BuildWallpaperTest, MissingFileStopsAfterCopyingTheSlotsBeforeIt) {
    sources.write("a.png", "png-a");
    sources.write("b.png", "png-b");
    // The previous build listed one copy, which this build has to delete.
    dir.write("Files.ini", "[Files]\r\nCount=1\r\nFile1=\"" + Data("[1]old.png") + "\"\r\n");
    dir.write("data/[1]old.png", "old");
    Enable(1, sources.file("a.png"));
    Enable(2, sources.file("b.png"));
    // Slot 3 is on with an empty name, so it fails the existence check after slots 1 and 2 are
    // copied.
    Enable(3, "");

    EXPECT_EQ(Build(), "");
    ASSERT_GE(host.events.size(), 3u);
    // A missing file ends with status, enable and then beep, and raises nothing.
    EXPECT_EQ(std::vector<std::string>(host.events.end() - 3, host.events.end()),
              (std::vector<std::string>{"status エラー：画像３()が存在しません", "enable", "beep"}));
    EXPECT_FALSE(fs::exists(Data("[1]old.png")));
    EXPECT_EQ(dir.read("data/[1]a.png"), "png-a");
    EXPECT_EQ(dir.read("data/[2]b.png"), "png-b");
    EXPECT_FALSE(fs::exists(Data("Lumivane.htm")));
    // The entries of the new copies are written, but Count still holds the previous build's value.
    EXPECT_EQ(FilesIni(),
              "[Files]\r\nCount=1\r\nFile1=\"" + Data("[1]a.png") + "\"\r\nFile2=\"" + Data("[2]b.png") + "\"\r\n");

    // The next build deletes only what Count covers: slot 2's copy stays and is replaced.
    sources.write("c.png", "png-c");
    // Only slot 3's name changes; slots 1 and 2 keep theirs.
    settings.slots[2].fileName = sources.file("c.png");
    // Count was 1, so only File1, [1]a.png, is deleted; [2]b.png is still there and is overwritten
    // by the fresh copy.
    EXPECT_EQ(Build(), "");
    EXPECT_EQ(host.events.back(), "status 設定完了");
    EXPECT_EQ(dir.read("data/[3]c.png"), "png-c");
    EXPECT_NE(FilesIni().find("Count=3"), std::string::npos);
}

TEST_F(BuildWallpaperTest, AFolderIsNoFile) {
    fs::create_directory(sources.path() / "folder.jpg");
    Enable(2, sources.file("folder.jpg"));
    EXPECT_EQ(Build(), "");
    // A directory fails the same check as a missing file; the error status is third from the end,
    // before enable and beep.
    EXPECT_EQ(host.events[host.events.size() - 3],
              "status エラー：画像２(" + sources.file("folder.jpg") + ")が存在しません");
}

TEST_F(BuildWallpaperTest, CountDecidesWhichListedCopiesAreDeleted) {
    struct Case {
        const char* count;
        bool firstDeleted;
        bool secondDeleted;
    };
    // Count 0 or negative deletes nothing, 1 deletes only File1, and 2 or the int32 maximum
    // deletes both; the second entry is written as lowercase file2 without quotes and is still
    // read.
    const Case cases[] = {
        {"0", false, false}, {"-3", false, false}, {"1", true, false}, {"2", true, true}, {"2147483647", true, true},
    };
    sources.write("a.gif", "gif");
    Enable(5, sources.file("a.gif"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The two copies and the list are written again before each case, since each build deletes
        // and rewrites them.
        dir.write("data/[1]x.gif", "x");
        dir.write("data/[2]y.gif", "y");
        dir.write("Files.ini", std::string("[Files]\r\nCount=") + c.count + "\r\nFile1=\"" + Data("[1]x.gif") +
                                   "\"\r\nfile2=" + Data("[2]y.gif") + "\r\n");
        EXPECT_EQ(Build(), "");
        EXPECT_EQ(fs::exists(Data("[1]x.gif")), !c.firstDeleted);
        EXPECT_EQ(fs::exists(Data("[2]y.gif")), !c.secondDeleted);
    }
}

TEST_F(BuildWallpaperTest, OnlyFilesDirectlyInTheDataFolderAreEverDeleted) {
    sources.write("keep.txt", "precious");
    dir.write("beside.txt", "beside");
    dir.write("data/sub/deep.txt", "deep");
    dir.write("data/[1]old.gif", "old");
    // Paths outside the data folder, in a subfolder, reached through "..", the subfolder itself,
    // an empty entry and a relative name all survive; only [1]old.gif, directly in data, is
    // deleted.
    const std::vector<std::string> listed = {
        sources.file("keep.txt"), dir.file("beside.txt"), Data("sub/deep.txt"), Data("../beside.txt"), Data("sub"), "",
        "relative.txt",           Data("[1]old.gif"),
    };
    std::string ini = "[Files]\r\nCount=" + std::to_string(listed.size()) + "\r\n";
    for (std::size_t k = 0; k < listed.size(); ++k) {
        ini += "File" + std::to_string(k + 1) + "=\"" + listed[k] + "\"\r\n";
    }
    dir.write("Files.ini", ini);
    sources.write("a.gif", "gif");
    Enable(1, sources.file("a.gif"));

    EXPECT_EQ(Build(), "");
    EXPECT_EQ(sources.read("keep.txt"), "precious");
    EXPECT_EQ(dir.read("beside.txt"), "beside");
    EXPECT_EQ(dir.read("data/sub/deep.txt"), "deep");
    EXPECT_FALSE(fs::exists(Data("[1]old.gif")));
}

TEST_F(BuildWallpaperTest, TheSameFileInTwoSlotsGivesTwoCopies) {
    sources.write("same.png", "same");
    Enable(1, sources.file("same.png"));
    Enable(2, sources.file("same.png"));
    EXPECT_EQ(Build(), "");
    // Copy names carry the slot number, so the two copies don't clash.
    EXPECT_EQ(dir.read("data/[1]same.png"), "same");
    EXPECT_EQ(dir.read("data/[2]same.png"), "same");
}

TEST_F(BuildWallpaperTest, ASlotPointingAtAListedCopyIsReportedMissing) {
    dir.write("data/[1]sea.gif", "copy");
    dir.write("Files.ini", "[Files]\r\nFile1=\"" + Data("[1]sea.gif") + "\"\r\nCount=1\r\n");
    sources.write("a.gif", "gif");
    Enable(1, sources.file("a.gif"));
    // Slot 2 names the listed copy, which the deletion stage removes before copying starts, so it
    // is reported missing.
    Enable(2, Data("[1]sea.gif"));
    EXPECT_EQ(Build(), "");
    EXPECT_EQ(host.events[host.events.size() - 3], "status エラー：画像２(" + Data("[1]sea.gif") + ")が存在しません");
}

TEST_F(BuildWallpaperTest, MissingDataFolderIsCreatedByTheCopy) {
    // The data folder is removed, and the copy creates it again.
    fs::remove_all(dir.path() / "data");
    sources.write("a.gif", "gif");
    Enable(1, sources.file("a.gif"));
    EXPECT_EQ(Build(), "");
    EXPECT_EQ(dir.read("data/[1]a.gif"), "gif");
    EXPECT_EQ(host.events.back(), "status 設定完了");
}

TEST_F(BuildWallpaperTest, UnwritableDataFolderReportsTheCopyAndStopsAtThePage) {
    fs::remove_all(dir.path() / "data");
    // A plain file named data stands where the folder goes, so the copy fails.
    dir.write("data", "a file where the data folder should be");
    sources.write("a.gif", "gif");
    Enable(1, sources.file("a.gif"));

    const std::string error = Build();
    EXPECT_EQ(error, "ファイル " + Data("Lumivane.htm") + " を作成できません");
    ASSERT_GE(host.events.size(), 2u);
    EXPECT_EQ(host.events.back(), "enable");
    EXPECT_EQ(host.events[host.events.size() - 2], "status! ソースコードを作成しています...");
    bool reported = false;
    for (const std::string& event : host.events) {
        // rfind at position 0 tests whether an event starts with the copy-error prefix.
        reported = reported || event.rfind("copy error ", 0) == 0;
    }
    EXPECT_TRUE(reported);
    // The copy is recorded all the same, as the shell's copy never stopped the build.
    EXPECT_NE(FilesIni().find("Count=1"), std::string::npos);
}

TEST_F(BuildWallpaperTest, PageThatCannotBeCreatedEndsTheBuildWithItsMessage) {
    // A directory at the page's path makes the page impossible to create; the build raises and
    // still enables the button last.
    fs::create_directory(dir.path() / "data" / "Lumivane.htm");
    sources.write("a.gif", "gif");
    Enable(1, sources.file("a.gif"));
    EXPECT_EQ(Build(), "ファイル " + Data("Lumivane.htm") + " を作成できません");
    EXPECT_EQ(host.events.back(), "enable");
}

TEST_F(BuildWallpaperTest, UnwritableCopiedFileListRaisesItsWriteError) {
    // A directory named Files.ini makes the list impossible to write, and the raised message names
    // it.
    fs::create_directory(dir.path() / "Files.ini");
    sources.write("a.gif", "gif");
    Enable(1, sources.file("a.gif"));
    EXPECT_EQ(Build(), dir.file("Files.ini") + " に書き込めません");
    EXPECT_EQ(host.events.back(), "enable");
}

// A 6 x 5 picture in distinct colours: (x, y) has blue 10x, green 40y, red 200.
WorkBitmap SmallPicture() {
    // 24-bit rows hold three bytes a pixel; the values stay in range, at most 50 and 160.
    WorkBitmap picture;
    picture.create(PixelFormat::pf24bit, 6, 5);
    for (int32_t y = 0; y < 5; ++y) {
        uint8_t* row = picture.scanLine(y);
        for (int32_t x = 0; x < 6; ++x) {
            row[3 * x] = static_cast<uint8_t>(10 * x);
            row[3 * x + 1] = static_cast<uint8_t>(40 * y);
            row[3 * x + 2] = 200;
        }
    }
    return picture;
}

bool IsProgressiveJpeg(const std::string& bytes) {
    // FF C2 is the JPEG start-of-frame marker for progressive coding; an FF inside entropy-coded
    // data is followed by 00, so the pair appears only as a marker.
    return bytes.find("\xFF\xC2") != std::string::npos;
}

TEST_F(BuildWallpaperTest, OnlyTheFourBitmapAndJpegSpellingsAreProcessed) {
    const std::string bmp = EncodeBitmapAsBmp(SmallPicture());
    const std::string jpeg = EncodeBitmapAsJpeg(SmallPicture(), 90, false);
    struct Case {
        const char* name;
        const std::string* bytes;
        bool processed;
    };
    // Only .bmp, .BMP, .jpg and .JPG are processed; other spellings such as .jpeg, .Jpg and .Bmp
    // are copied byte for byte.
    const Case cases[] = {
        {"scan.bmp", &bmp, true},   {"scan.BMP", &bmp, true},     {"photo.jpg", &jpeg, true},
        {"photo.JPG", &jpeg, true}, {"photo.jpeg", &jpeg, false}, {"photo.Jpg", &jpeg, false},
        {"scan.Bmp", &bmp, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sources.write(c.name, *c.bytes);
        // Settings are reset each case, so only slot 1 is on.
        settings = WallpaperSettings{};
        Enable(1, sources.file(c.name), 8);
        ASSERT_EQ(Build(), "");
        const std::string copy = dir.read(std::string("data/[1]") + c.name);
        // A processed copy differs from the source bytes; an unprocessed one equals them, and the
        // source itself is never changed.
        EXPECT_EQ(copy != *c.bytes, c.processed);
        EXPECT_EQ(sources.read(c.name), *c.bytes);
    }
}

TEST_F(BuildWallpaperTest, EffectsAreAppliedAndCopiesSavedAgainEvenWithoutOne) {
    sources.write("neg.bmp", EncodeBitmapAsBmp(SmallPicture()));
    sources.write("same.bmp", EncodeBitmapAsBmp(SmallPicture()));
    sources.write("photo.JPG", EncodeBitmapAsJpeg(SmallPicture(), 90, false));
    Enable(1, sources.file("neg.bmp"), 8);
    // Effect 8 negates each byte; -1 leaves the pixels alone, yet the copy is still decoded and
    // saved.
    Enable(2, sources.file("same.bmp"), -1);
    // The JPG with effect 0 is saved again, now as a progressive JPEG.
    Enable(3, sources.file("photo.JPG"), 0);
    ASSERT_EQ(Build(), "");

    WorkBitmap negated;
    WorkBitmap same;
    LoadBitmapFromFile(negated, Data("[1]neg.bmp"));
    LoadBitmapFromFile(same, Data("[2]same.bmp"));
    const WorkBitmap original = SmallPicture();
    for (int32_t y = 0; y < 5; ++y) {
        // 18 bytes a row: six pixels of three bytes; the red byte 200 negates to 55.
        for (int32_t x = 0; x < 18; ++x) {
            EXPECT_EQ(negated.scanLine(y)[x], 255 - original.scanLine(y)[x]);
            EXPECT_EQ(same.scanLine(y)[x], original.scanLine(y)[x]);
        }
    }
    EXPECT_TRUE(IsProgressiveJpeg(dir.read("data/[3]photo.JPG"))) << "re-encoded as progressive";
    EXPECT_FALSE(IsProgressiveJpeg(sources.read("photo.JPG")));
}

TEST_F(BuildWallpaperTest, InvalidBitmapStopsTheBuildAfterTheSlotsBeforeIt) {
    sources.write("photo.jpg", EncodeBitmapAsJpeg(SmallPicture(), 90, false));
    sources.write("bad.bmp", "BM this is no bitmap");
    sources.write("later.bmp", EncodeBitmapAsBmp(SmallPicture()));
    // Slot 1 is processed, slot 2 raises the invalid-bitmap error, and slot 3 is left as copied.
    Enable(1, sources.file("photo.jpg"), 1);
    Enable(2, sources.file("bad.bmp"), 1);
    Enable(3, sources.file("later.bmp"), 8);

    EXPECT_EQ(Build(), "ビットマップイメージが不正です");
    EXPECT_EQ(host.events[host.events.size() - 2], "status! 画像にエフェクトを加えています...");
    EXPECT_EQ(host.events.back(), "enable");
    EXPECT_TRUE(IsProgressiveJpeg(dir.read("data/[1]photo.jpg"))) << "slot 1 was processed";
    EXPECT_EQ(dir.read("data/[3]later.bmp"), sources.read("later.bmp")) << "slot 3 was not";
    // The list with Count 3 is already written when the effects stage fails, so it records all
    // three copies.
    EXPECT_NE(FilesIni().find("Count=3"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Data("Lumivane.htm")));
}

} // namespace
} // namespace lumivane
