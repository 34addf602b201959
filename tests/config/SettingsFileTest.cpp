/*
 * Tests loading and saving the wallpaper settings through the store that MakeSettingsStore builds
 * beside the executable. The fixture resolves that store into a temp folder, writes raw file
 * bodies under a [Lumivane] header and runs the window's start-up order. A listener, if given,
 * records each slot the load switches on. Saves go through SaveSettings on a fresh store and are
 * checked against the file text, whole or line by line, and several tests reload the saved file to
 * compare values. Load and write failures are checked through Error messages and the state left
 * behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "lumivane/BandLogic.h"
#include "lumivane/Error.h"
#include "lumivane/SettingsFile.h"

namespace lumivane {
namespace {

using test::TempDir;

// Keeps every slotSwitched call in order, so a test can compare the sequence the load produced.
class RecordingListener : public SlotSwitchListener {
public:
    void slotSwitched(int slot, bool checked) override { calls.emplace_back(slot, checked); }
    std::vector<std::pair<int, bool>> calls;
};

class SettingsFileTest : public ::testing::Test {
protected:
    // Placing the fake executable in the temp folder makes the settings file resolve there.
    TIniTavo Store() {
        IniTavoEnvironment env;
        env.rules = &PathRules::Posix();
        env.executablePath = dir.folder() + "lumivane";
        return MakeSettingsStore(env);
    }
    // The start-up of the window: first redraw, then the load.
    WallpaperSettings Start(SlotSwitchListener* listener = nullptr) {
        WallpaperSettings settings;
        PrepareForLoad(settings);
        LoadSettings(Store(), settings, listener);
        return settings;
    }
    void WriteSettings(const std::string& body) { dir.write(kSettingsFileName, "[Lumivane]\r\n" + body); }
    std::string File() { return dir.read(kSettingsFileName); }

    TempDir dir;
};

// Builds one "prefix<i>=value" CRLF line for each i from from to to inclusive, matching the
// per-slot key groups of a save.
std::string LinesFor(const char* prefix, int from, int to, const std::string& value) {
    std::string lines;
    for (int i = from; i <= to; ++i) {
        lines += prefix + std::to_string(i) + "=" + value + "\r\n";
    }
    return lines;
}

TEST_F(SettingsFileTest, StoreLivesBesideTheExecutable) {
    // The store uses no fence, so values are written bare.
    EXPECT_EQ(Store().Path(), dir.folder() + "LumivaneSetting.ini");
    EXPECT_EQ(Store().Fence(), TIniTavoFence::fnNone);
}

TEST_F(SettingsFileTest, NoFileGivesStartStateAndSaveWritesAll46Keys) {
    const WallpaperSettings settings = Start();
    EXPECT_EQ(settings.enabledCount, 0);
    // With no file the boundaries come back as 0..3, not the 1..4 that PrepareForLoad leaves (see
    // the malformed-colour test), so the load sets them even when nothing is stored. The
    // background 16777215 is written as 0x00FFFFFF.
    EXPECT_EQ(settings.splitters, (std::array<int32_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(settings.backgroundColor, 16777215);
    for (const ImageSlot& slot : settings.slots) {
        EXPECT_FALSE(slot.enabled);
        EXPECT_EQ(slot.position, 0);
        EXPECT_EQ(slot.effect, 0);
        EXPECT_TRUE(slot.fileName.empty());
    }

    TIniTavo store = Store();
    SaveSettings(store, settings);
    // The 46 keys come in a fixed order: the count, then five captions and five colours indexed
    // from 0, then four boundaries. Six groups of five per-slot keys indexed from 1 follow, and
    // the background comes last.
    const std::string expected = "[Lumivane]\r\nintChkCount=0\r\n" + LinesFor("strPictCaption.", 0, 4, "") +
                                 LinesFor("colImgColor.", 0, 4, "0x00000000") +
                                 "intSplitter.0=0\r\nintSplitter.1=1\r\nintSplitter.2=2\r\nintSplitter.3=3\r\n" +
                                 LinesFor("chkPict.", 1, 5, "0") + LinesFor("edtFName.", 1, 5, "") +
                                 LinesFor("edtSizeX.", 1, 5, "") + LinesFor("edtSizeY.", 1, 5, "") +
                                 LinesFor("cmbPosition.", 1, 5, "0") + LinesFor("cmbEffect.", 1, 5, "0") +
                                 "pnlBGround=0x00FFFFFF\r\n";
    EXPECT_EQ(File(), expected);
}

TEST_F(SettingsFileTest, SavedExampleHoldsTheExpectedLines) {
    WallpaperSettings settings;
    PrepareForLoad(settings);
    settings.splitters = {12, 13, 14, 15};
    SwitchSlot(settings, 1, true);
    SwitchSlot(settings, 3, true);
    // The slot records are replaced after switching, so the saved captions and colours still come
    // from the bands SwitchSlot built for slots 1 and 3.
    settings.slots[0] = {true, "C:\\pics\\sea.jpg", "1024", "768", 4, 0};
    settings.slots[2] = {true, "D:\\anim\\clock.swf", "", "", 0, 3};
    TIniTavo store = Store();
    SaveSettings(store, settings);

    const std::string file = File();
    // 47 line ends: the section header plus the 46 keys.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 47);
    for (const char* line :
         {"intChkCount=2", "strPictCaption.0=画像１", "strPictCaption.1=画像３", "colImgColor.0=0x00ABF1B0",
          "colImgColor.1=0x007777FF", "intSplitter.0=12", "chkPict.1=1", "chkPict.2=0", "chkPict.3=1",
          "edtFName.1=C:\\pics\\sea.jpg", "edtFName.2=", "edtSizeX.1=1024", "edtSizeY.1=768", "cmbPosition.1=4",
          "cmbEffect.3=3", "pnlBGround=0x00FFFFFF"}) {
        EXPECT_NE(file.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
    }

    // Reading the saved file back must give the same count, boundaries and slot values.
    const WallpaperSettings loaded = Start();
    EXPECT_EQ(loaded.enabledCount, 2);
    EXPECT_EQ(loaded.splitters, settings.splitters);
    for (int i = 0; i < kSlotCount; ++i) {
        EXPECT_EQ(loaded.slots[i].enabled, settings.slots[i].enabled) << i;
        EXPECT_EQ(loaded.slots[i].fileName, settings.slots[i].fileName) << i;
        EXPECT_EQ(loaded.slots[i].sizeX, settings.slots[i].sizeX) << i;
        EXPECT_EQ(loaded.slots[i].position, settings.slots[i].position) << i;
        EXPECT_EQ(loaded.slots[i].effect, settings.slots[i].effect) << i;
    }
}

TEST_F(SettingsFileTest, EnabledSlotsSwitchOnOneByOneAsClicksDo) {
    // chkPict.4=2 counts as switched on and chkPict.5=abc as off, so the listener sees only slots
    // 2 and 4, in slot order.
    WriteSettings("intChkCount=0\r\nintSplitter.0=9\r\nintSplitter.1=18\r\nintSplitter.2=19\r\nintSplitter.3=20\r\n"
                  "chkPict.2=1\r\nchkPict.4=2\r\nchkPict.5=abc\r\n");
    RecordingListener listener;
    const WallpaperSettings settings = Start(&listener);
    EXPECT_EQ(listener.calls, (std::vector<std::pair<int, bool>>{{2, true}, {4, true}}));
    EXPECT_EQ(settings.enabledCount, 2);
    EXPECT_EQ(settings.bands[0].slotNumber, "2");
    EXPECT_EQ(settings.bands[1].slotNumber, "4");
    EXPECT_EQ(settings.selectedRadio, 4);
    // With two slots enabled these boundaries already meet the limits and stay as stored.
    EXPECT_EQ(settings.splitters, (std::array<int32_t, 4>{9, 18, 19, 20}));

    TIniTavo store = Store();
    SaveSettings(store, settings);
    EXPECT_NE(File().find("\r\nchkPict.4=1\r\n"), std::string::npos) << "2 is saved back as 1";
}

TEST_F(SettingsFileTest, StoredCountSteersTheFirstNormalisation) {
    // The count read from the file stands until the first redraw, so it sets the limits of the first
    // normalisation: five stored slots hold the boundaries at 20..23 even though one slot is enabled.
    WriteSettings("intChkCount=5\r\nintSplitter.0=21\r\nintSplitter.1=22\r\nintSplitter.2=23\r\nintSplitter.3=24\r\n"
                  "chkPict.1=1\r\n");
    const WallpaperSettings settings = Start();
    EXPECT_EQ(settings.enabledCount, 1);
    EXPECT_EQ(settings.splitters, (std::array<int32_t, 4>{20, 21, 22, 23}));
}

TEST_F(SettingsFileTest, ValuesComeBackAsTheyAre) {
    // The file names carry surrounding blanks, and one is also quoted; both come back trimmed and
    // unquoted through the no-fence store.
    WriteSettings(
        "chkPict.1=1\r\nedtFName.1=  \"/pics/a b.jpg\"  \r\nedtFName.2=  /pics/c.jpg \r\nedtSizeX.1=abc\r\n"
        "cmbPosition.1=9\r\ncmbPosition.2=8\r\ncmbEffect.2=12\r\ncmbEffect.3=-1\r\npnlBGround=0x80000005\r\n");
    const WallpaperSettings settings = Start();
    EXPECT_EQ(settings.slots[0].fileName, "/pics/a b.jpg");
    EXPECT_EQ(settings.slots[1].fileName, "/pics/c.jpg");
    EXPECT_EQ(settings.slots[0].sizeX, "abc");
    // Out-of-range choices become -1: position 9 and effect 12 do, while position 8 and effect -1
    // are kept. sizeX stays as raw text.
    EXPECT_EQ(settings.slots[0].position, -1);
    EXPECT_EQ(settings.slots[1].position, 8);
    EXPECT_EQ(settings.slots[1].effect, -1);
    EXPECT_EQ(settings.slots[2].effect, -1);
    // A background with the high bit set keeps its bit pattern through load and save.
    EXPECT_EQ(settings.backgroundColor, static_cast<int32_t>(0x80000005u));

    TIniTavo store = Store();
    SaveSettings(store, settings);
    const std::string file = File();
    for (const char* line : {"edtSizeX.1=abc", "cmbPosition.1=-1", "cmbEffect.2=-1", "pnlBGround=0x80000005"}) {
        EXPECT_NE(file.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
    }
}

TEST_F(SettingsFileTest, MalformedColourStopsTheLoadThere) {
    // colImgColor.0 is present but empty, so ReadHex throws there. Keys read earlier are already
    // applied, and later ones are never read.
    WriteSettings("intChkCount=3\r\nstrPictCaption.0=画像２\r\ncolImgColor.0=\r\nintSplitter.0=7\r\n"
                  "chkPict.1=1\r\nedtFName.1=/a.jpg\r\npnlBGround=0x00000000\r\n");
    WallpaperSettings settings;
    PrepareForLoad(settings);
    try {
        LoadSettings(Store(), settings);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "'$' は整数ではありません");
    }
    EXPECT_EQ(settings.enabledCount, 3) << "read before the failing key";
    EXPECT_EQ(settings.bands[0].caption, "画像２");
    EXPECT_EQ(settings.splitters, (std::array<int32_t, 4>{1, 2, 3, 4})) << "not read";
    // The slot keys come after the colours, so slot 1 stays off and has no name.
    EXPECT_FALSE(settings.slots[0].enabled);
    EXPECT_TRUE(settings.slots[0].fileName.empty());
    EXPECT_EQ(settings.backgroundColor, 16777215);
}

TEST_F(SettingsFileTest, SaveReplacesValuesWhereTheyStand) {
    // The existing file has a comment line, another section and the settings section spelled in
    // lower case.
    dir.write(kSettingsFileName, "; mine\r\n[Other]\r\nx=1\r\n[lumivane]\r\npnlBGround=0x00000000\r\nextra=keep\r\n");
    WallpaperSettings settings;
    PrepareForLoad(settings);
    TIniTavo store = Store();
    SaveSettings(store, settings);
    const std::string file = File();
    // Lines before and inside the section stay where they stand. pnlBGround is replaced in place,
    // the unknown key stays, and the 45 missing keys follow the section's last line.
    EXPECT_EQ(file.rfind("; mine\r\n[Other]\r\nx=1\r\n[lumivane]\r\npnlBGround=0x00FFFFFF\r\nextra=keep\r\n"
                         "intChkCount=0\r\n",
                         0),
              0u);
    // The 6 original lines plus 45 new keys make 51.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 51);
}

TEST_F(SettingsFileTest, FailedSaveStopsAtTheFirstKey) {
    IniTavoEnvironment env;
    env.rules = &PathRules::Posix();
    // This folder does not exist, so the save throws the store's write error naming the settings
    // file.
    env.executablePath = dir.folder() + "gone/lumivane";
    TIniTavo store = MakeSettingsStore(env);
    try {
        SaveSettings(store, WallpaperSettings{});
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), dir.folder() + "gone/LumivaneSetting.ini に書き込めません");
    }
}

} // namespace
} // namespace lumivane
