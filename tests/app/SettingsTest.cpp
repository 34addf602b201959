/*
 * Exercises loading and saving LumivaneSetting.ini through the window: defaults when no file
 * exists, applying stored values to the controls and writing them back, a malformed value that
 * stops the load, a file that cannot be written and a switched-off row surviving a round trip.
 * Lines and Contains compare the saved file line by line, ignoring CRLF endings and key order.
 * CloseWindow sends a close event directly, so a test can see the window refuse to close instead
 * of disappearing.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <filesystem>
#include <sstream>

#include "Controls.h"
#include "TimeBandBar.h"
#include "WindowHarness.h"

namespace lumivane::test {
namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// getline does not add an empty line after a final newline, so a header and 46 keys give 47 lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Strips the CR of CRLF endings so expected lines compare equal on any platform.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Closes the window as the close box does; true when it accepted.
bool CloseWindow(TForm1& form) {
    // A QCloseEvent starts out accepted; the window's handler ignores it to refuse the close.
    QCloseEvent event;
    QApplication::sendEvent(&form, &event);
    return event.isAccepted();
}

// With no file, the window opens with defaults, and a close then writes one header line plus 46
// keys.
TEST(Settings, MissingFileStartsEmptyAndCloseWritesAll46Keys) {
    WindowHarness h;
    TForm1& form = h.open();
    EXPECT_TRUE(std::filesystem::is_directory(h.dir.path() / "data")) << "the data folder is made at start";
    EXPECT_EQ(form.statusText(), U("起動完了"));
    // Read as their defaults; the next normalisation makes them 1, 2, 3, 4.
    EXPECT_EQ(form.bandState().splitters, (std::array<int32_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(h.form->findChild<Panel*>("pnlBGround")->color(), QColor(Qt::white));

    // Fill the example: slots 1 and 3, boundaries 12 .. 15.
    form.bandState().splitters = {12, 13, 14, 15};
    h.get<QCheckBox>("chkPict1")->setChecked(true);
    h.get<QLineEdit>("edtFName1")->setText(R"(C:\pics\sea.jpg)");
    h.get<QLineEdit>("edtSizeX1")->setText("1024");
    h.get<QLineEdit>("edtSizeY1")->setText("768");
    h.get<QComboBox>("cmbPosition1")->setCurrentIndex(4);
    h.get<QCheckBox>("chkPict3")->setChecked(true);
    h.get<QLineEdit>("edtFName3")->setText(R"(D:\anim\clock.swf)");
    h.get<QComboBox>("cmbEffect3")->setCurrentIndex(3);
    // The file is written during the close, so the close must be accepted before it is read.
    ASSERT_TRUE(CloseWindow(form));

    const auto lines = Lines(h.dir.read("LumivaneSetting.ini"));
    // 47 lines: the section header and 46 keys.
    ASSERT_EQ(lines.size(), 47u);
    EXPECT_EQ(lines[0], "[Lumivane]");
    // Captions and colours are numbered from 0 over the switched-on slots, so slot 1 becomes .0
    // and slot 3 becomes .1; chkPict, edtFName and the other per-slot keys are numbered by slot
    // from 1, with the unticked slot 2 written as 0 and an empty name. The count 2 is the number
    // of ticked slots.
    for (const char* expected :
         {"intChkCount=2", "strPictCaption.0=画像１", "strPictCaption.1=画像３", "colImgColor.0=0x00ABF1B0",
          "colImgColor.1=0x007777FF", "intSplitter.0=12", "chkPict.1=1", "chkPict.2=0", "chkPict.3=1",
          R"(edtFName.1=C:\pics\sea.jpg)", "edtFName.2=", "edtSizeX.1=1024", "edtSizeY.1=768", "cmbPosition.1=4",
          "cmbEffect.3=3", "pnlBGround=0x00FFFFFF"}) {
        EXPECT_TRUE(Contains(lines, expected)) << expected;
    }
    // A normal save raises no error.
    EXPECT_TRUE(h.errors.isEmpty());
}

// The file says intChkCount=3, but only slots 1 and 5 are ticked, and the window reports 2.
TEST(Settings, LoadSwitchesRowsOnAndShowsWhatTheFileHolds) {
    WindowHarness h;
    h.dir.write(
        "LumivaneSetting.ini",
        SettingsFile({"intChkCount=3", "intSplitter.0=21", "intSplitter.1=22", "intSplitter.2=23", "intSplitter.3=24",
                      "chkPict.1=2", "chkPict.2=0", "chkPict.5=1", "edtFName.2=/pics/off.jpg", "edtSizeX.1=abc",
                      "cmbPosition.5=8", "cmbEffect.2=12", "pnlBGround=0x00123456"}));
    TForm1& form = h.open();
    EXPECT_TRUE(h.errors.isEmpty());
    EXPECT_EQ(form.statusText(), U("起動完了"));

    // Any non-zero value ticks the box.
    EXPECT_TRUE(h.get<QCheckBox>("chkPict1")->isChecked()) << "2 reads as on";
    EXPECT_TRUE(h.get("edtFName1")->isEnabled());
    EXPECT_TRUE(h.get<QCheckBox>("chkPict5")->isChecked());
    EXPECT_TRUE(h.get("cmbEffect5")->isEnabled());
    // rdoPict5 is the radio button that ends up checked and enabled.
    EXPECT_TRUE(h.get<QRadioButton>("rdoPict5")->isChecked());
    EXPECT_TRUE(h.get<QRadioButton>("rdoPict5")->isEnabled());
    EXPECT_FALSE(h.get("edtFName2")->isEnabled());
    // A switched-off row keeps its loaded text, but its controls stay disabled.
    EXPECT_EQ(h.get<QLineEdit>("edtFName2")->text(), "/pics/off.jpg");
    EXPECT_EQ(h.get<QLineEdit>("edtSizeX1")->text(), "abc") << "loaded text is not filtered";
    EXPECT_EQ(h.get<QComboBox>("cmbPosition5")->currentIndex(), 8);
    // Effect 12 lies outside the nine items, so the list shows no selection, and it is written
    // back as -1.
    EXPECT_EQ(h.get<QComboBox>("cmbEffect2")->currentIndex(), -1);
    // The stored colour has red in its low byte: 0x00123456 becomes red 0x56, green 0x34, blue
    // 0x12.
    EXPECT_EQ(h.form->findChild<Panel*>("pnlBGround")->color(), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(form.bandState().enabledCount, 2);
    EXPECT_EQ(form.bandState().splitters[0], 21);
    // ORing in 0xFF000000 makes the pixel comparison ignore alpha; x 10 and 430 fall near the two
    // ends of the 480 px bar.
    EXPECT_EQ(form.timeBar()->image().pixel(10, 20) | 0xFF000000u, qRgb(176, 241, 171));
    EXPECT_EQ(form.timeBar()->image().pixel(430, 20) | 0xFF000000u, qRgb(111, 183, 255));
    EXPECT_FALSE(h.get<QCheckBox>("chkReset")->isEnabled());
    EXPECT_TRUE(h.get<QLineEdit>("edtResetSecond")->text().isEmpty());

    // Saving what was loaded shows which values are rewritten and which pass through unchanged.
    ASSERT_TRUE(CloseWindow(form));
    const auto lines = Lines(h.dir.read("LumivaneSetting.ini"));
    // The 2 of chkPict.1 comes back as 1, and the count follows the ticked boxes, not the file.
    for (const char* expected : {"chkPict.1=1", "cmbEffect.2=-1", "edtSizeX.1=abc", "edtFName.2=/pics/off.jpg",
                                 "intChkCount=2", "pnlBGround=0x00123456"}) {
        EXPECT_TRUE(Contains(lines, expected)) << expected;
    }
}

// An empty colour value raises one error; the chkPict.1 and edtFName.1 values then stay unapplied
// and the background stays white.
TEST(Settings, MalformedColourStopsTheLoadButTheWindowOpens) {
    WindowHarness h;
    h.dir.write("LumivaneSetting.ini",
                SettingsFile({"intChkCount=1", "colImgColor.0=", "chkPict.1=1", "edtFName.1=/pics/a.jpg"}));
    TForm1& form = h.open();
    ASSERT_EQ(h.errors.size(), 1);
    EXPECT_EQ(h.errors[0], U("'$' は整数ではありません"));
    // The status keeps the loading message because the load did not finish.
    EXPECT_EQ(form.statusText(), U("前回設定読み込み中..."));
    EXPECT_FALSE(h.get<QCheckBox>("chkPict1")->isChecked());
    EXPECT_TRUE(h.get<QLineEdit>("edtFName1")->text().isEmpty());
    EXPECT_EQ(h.form->findChild<Panel*>("pnlBGround")->color(), QColor(Qt::white));
}

TEST(Settings, UnwritableFileKeepsTheWindowOpen) {
    WindowHarness h;
    TForm1& form = h.open();
    // Shown first, so that the isVisible checks show whether a refused close kept the window up.
    form.show();
    // A folder where the file should be: the write fails whoever runs the test.
    std::filesystem::create_directory(h.dir.path() / "LumivaneSetting.ini");
    // A save that fails refuses the close and records one error ending in the cannot-write
    // message.
    EXPECT_FALSE(CloseWindow(form));
    ASSERT_EQ(h.errors.size(), 1);
    EXPECT_TRUE(h.errors[0].endsWith(U(" に書き込めません"))) << h.errors[0].toStdString();
    EXPECT_TRUE(form.isVisible());

    // The user can try again once the file can be written.
    std::filesystem::remove(h.dir.path() / "LumivaneSetting.ini");
    // QWidget::close returns true once the close event is accepted, this time with the file
    // written.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Lines(h.dir.read("LumivaneSetting.ini")).size(), 47u);
}

// The first window saves a row that was ticked, filled in and then unticked; the window opened
// next must show that row disabled but with its file name kept.
TEST(Settings, SwitchedOffRowComesBackDisabledWithItsContents) {
    WindowHarness h;
    {
        // Scoped so that the first window's reference is not used after the second open.
        TForm1& form = h.open();
        h.get<QCheckBox>("chkPict2")->setChecked(true);
        h.get<QLineEdit>("edtFName2")->setText("/pics/two.jpg");
        h.get<QCheckBox>("chkPict2")->setChecked(false);
        ASSERT_TRUE(CloseWindow(form));
    }
    h.open();
    EXPECT_FALSE(h.get<QCheckBox>("chkPict2")->isChecked());
    EXPECT_FALSE(h.get("edtFName2")->isEnabled());
    EXPECT_EQ(h.get<QLineEdit>("edtFName2")->text(), "/pics/two.jpg");
}

} // namespace
} // namespace lumivane::test
