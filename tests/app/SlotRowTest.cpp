/*
 * Drives the main window through WindowHarness to check each slot row's controls: switching rows
 * on and off, the digit-only filter on the size and seconds edits, the screen-size buttons, the
 * reset option and the Apply path. Every test makes a fresh harness and calls open() before get(),
 * since get() searches the form that open() creates. The harness hooks stand in for screen
 * queries, message boxes and the desktop backend, so the Apply tests read their outcome from the
 * status text and the recorded errors, warnings and wallpaper paths.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "WindowHarness.h"

namespace lumivane::test {
namespace {

// Object-name prefixes of one row's controls; appending the row number 1 to 5 gives the widget
// name, e.g. "edtSizeX" and 3 give "edtSizeX3". The row's own chkPict box is left out, as it is
// what switches the others.
const QStringList kRowPrefixes = {"edtFName", "btnReference", "btnScrSize", "edtSizeX",
                                  "edtSizeY", "cmbPosition",  "cmbEffect",  "rdoPict"};

// Builds a QString from a UTF-8 literal, used for the expected texts that hold non-ASCII
// characters.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Checks every prefixed control of row n; the streamed prefix and number name the failing control
// in the message.
void ExpectRowEnabled(const WindowHarness& h, int n, bool enabled) {
    for (const QString& prefix : kRowPrefixes) {
        EXPECT_EQ(h.get(prefix + QString::number(n))->isEnabled(), enabled) << prefix.toStdString() << n;
    }
}

TEST(SlotRows, CheckingRowsEnablesThemAndSelectsTheLastCheckedRadio) {
    WindowHarness h;
    TForm1& form = h.open();
    // Rows are checked in the order 1, 4, 2, so the radio of row 2, checked last, must end up
    // selected even though row 4 has the higher number.
    for (int n : {1, 4, 2}) {
        QTest::mouseClick(h.get<QCheckBox>("chkPict" + QString::number(n)), Qt::LeftButton);
    }
    for (int n = 1; n <= 5; ++n) {
        ExpectRowEnabled(h, n, n == 1 || n == 2 || n == 4);
    }
    EXPECT_TRUE(h.get<QRadioButton>("rdoPict2")->isChecked());
    // Bands follow slot order, not click order: slots 1, 2 and 4 give bands 0, 1 and 2, so
    // bands[2] carries slot 4's caption.
    EXPECT_EQ(form.bandState().enabledCount, 3);
    EXPECT_EQ(form.bandState().bands[2].caption, "画像４");

    // Switching a row off keeps its contents and leaves its radio button selected, greyed out.
    h.get<QLineEdit>("edtFName2")->setText("/pics/sea.jpg");
    h.get<QComboBox>("cmbEffect2")->setCurrentIndex(3);
    // A second click on the same box unchecks it.
    QTest::mouseClick(h.get<QCheckBox>("chkPict2"), Qt::LeftButton);
    ExpectRowEnabled(h, 2, false);
    EXPECT_TRUE(h.get<QRadioButton>("rdoPict2")->isChecked());
    EXPECT_EQ(h.get<QLineEdit>("edtFName2")->text(), "/pics/sea.jpg");
    EXPECT_EQ(h.get<QComboBox>("cmbEffect2")->currentIndex(), 3);
    // With row 2 off the bands are slots 1 and 4, so only two count.
    EXPECT_EQ(form.bandState().enabledCount, 2);
    // The record beyond the count keeps what it held.
    EXPECT_EQ(form.bandState().bands[2].caption, "画像４");
}

TEST(SlotRows, DigitFilterLetsOnlyDigitsAndBackspaceBeTyped) {
    struct Case {
        const char* name;
        QString typed;
        QString expected;
    };
    // Each case is typed into both size edits of row 1; the expected text is what survives the
    // filter.
    const Case cases[] = {
        {"digits", "1024", "1024"},
        {"letters, minus, space and full stop are dropped", "1a-2 .3", "123"},
        {"full-width digits are no digits", U("１2"), "2"},
    };
    WindowHarness h;
    h.open();
    // Row 1 is switched on first: the first test shows the row's edits disabled while it is off,
    // and a disabled edit takes no typing.
    h.get<QCheckBox>("chkPict1")->setChecked(true);
    for (const QString& name : {QString("edtSizeX1"), QString("edtSizeY1")}) {
        auto* edit = h.get<QLineEdit>(name);
        for (const Case& c : cases) {
            // The same edit serves every case, so it is emptied before each one.
            edit->clear();
            for (QChar ch : c.typed) {
                // ASCII characters go through keyClick, which gives them a key code; anything else
                // is sent as a bare key press with key 0 and only its text.
                if (ch.unicode() < 0x80) {
                    QTest::keyClick(edit, ch.toLatin1());
                } else {
                    // A character with no key of its own (typed through a keyboard layout) carries its text.
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(edit, &press);
                }
            }
            EXPECT_EQ(edit->text(), c.expected) << name.toStdString() << ": " << c.name;
        }
    }
}

TEST(SlotRows, DigitFilterKeepsEditingKeysAndControlCharactersOut) {
    WindowHarness h;
    h.open();
    h.get<QCheckBox>("chkPict1")->setChecked(true);
    auto* edit = h.get<QLineEdit>("edtSizeX1");
    QTest::keyClicks(edit, "789");
    // Backspace removes the 9 before the cursor: 789 becomes 78.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "78");
    // Left puts the cursor between 7 and 8, so Delete removes the 8 and leaves 7.
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "7");

    // Ctrl+V types a control character: dropped, so nothing is pasted by keyboard.
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "7");
    // Text that arrives otherwise (the context menu's paste, the program) is not filtered.
    edit->paste();
    // paste() inserts at the cursor, which sits after the 7, giving 7abc with its letters kept.
    EXPECT_EQ(edit->text(), "7abc");
}

TEST(SlotRows, ResetSecondsUseTheSameFilter) {
    WindowHarness h;
    h.open();
    auto* edit = h.get<QLineEdit>("edtResetSecond");
    // The seconds edit starts disabled, so it is switched on by hand to take keys; the x between 3
    // and 0 is dropped.
    edit->setEnabled(true);
    QTest::keyClicks(edit, "3x0");
    EXPECT_EQ(edit->text(), "30");
}

TEST(SlotRows, ScrFillsOnlyItsOwnRow) {
    struct Case {
        const char* name;
        Rect workArea;
        bool notUseTaskbar;
        QString x, y, label;
    };
    // The expected size is the work area's third and fourth values whatever its first two, so {60,
    // 0, 1024, 768} still reports 1024 by 768; with the box unchecked the harness screen size of
    // 1024 by 768 is shown.
    const Case cases[] = {
        {"screen size", {0, 30, 1024, 768}, false, "1024", "768", U("1024×768pixel")},
        {"taskbar at the top: work area edges", {0, 30, 1024, 768}, true, "1024", "768", U("1024×768pixel")},
        {"taskbar at the bottom", {0, 0, 1024, 738}, true, "1024", "738", U("1024×738pixel")},
        {"taskbar on the left", {60, 0, 1024, 768}, true, "1024", "768", U("1024×768pixel")},
    };
    for (const Case& c : cases) {
        for (int row = 1; row <= 5; ++row) {
            SCOPED_TRACE(std::string(c.name) + ", row " + std::to_string(row));
            // A new harness for every row, so every other row's size edits start empty and a stray
            // fill would show.
            WindowHarness h;
            h.workArea = c.workArea;
            h.open();
            h.get<QCheckBox>("chkPict" + QString::number(row))->setChecked(true);
            h.get<QCheckBox>("chkNotUseTaskbar")->setChecked(c.notUseTaskbar);
            // The label follows the check box before any button is pressed.
            EXPECT_EQ(h.get<QLabel>("lblScrSize")->text(), c.label);
            QTest::mouseClick(h.get<QPushButton>("btnScrSize" + QString::number(row)), Qt::LeftButton);
            // Only the clicked row's edits hold the size; the other four must stay empty.
            for (int n = 1; n <= 5; ++n) {
                const bool mine = n == row;
                EXPECT_EQ(h.get<QLineEdit>("edtSizeX" + QString::number(n))->text(), mine ? c.x : "");
                EXPECT_EQ(h.get<QLineEdit>("edtSizeY" + QString::number(n))->text(), mine ? c.y : "");
            }
        }
    }
}

TEST(SlotRows, ResetOptionStaysOff) {
    WindowHarness h;
    h.open();
    EXPECT_FALSE(h.get<QCheckBox>("chkReset")->isEnabled());
    // Its own handler follows the box, should anything ever enable it.
    auto* reset = h.get<QCheckBox>("chkReset");
    // The box is enabled by hand only to reach its toggle handler.
    reset->setEnabled(true);
    reset->setChecked(true);
    EXPECT_TRUE(h.get("edtResetSecond")->isEnabled());
    reset->setChecked(false);
    EXPECT_FALSE(h.get("edtResetSecond")->isEnabled());
}

TEST(Apply, EnterInAnEditStartsTheBuild) {
    WindowHarness h;
    TForm1& form = h.open();
    h.get<QCheckBox>("chkPict1")->setChecked(true);
    // The file is named but never written, so every build fails at the existence check for slot 1.
    const std::string missing = h.dir.file("gone.jpg");
    h.get<QLineEdit>("edtFName1")->setText(QString::fromStdString(missing));
    form.show();
    form.activateWindow();
    // Key presses reach the focused edit only once the window is active, so the test waits for
    // activation before focusing any edit.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    for (const QString& name : {QString("edtFName1"), QString("edtSizeX1"), QString("edtSizeY1")}) {
        auto* edit = h.get<QLineEdit>(name);
        edit->setFocus();
        // The status is cleared before each key, so each edit's own Enter has to produce the
        // message again.
        h.form->findChild<QLabel*>("StatusPanel")->setText("");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(form.statusText(), U("エラー：画像１(") + QString::fromStdString(missing) + U(")が存在しません"))
            << name.toStdString();
        // The Apply button is enabled again once the failed build returns.
        EXPECT_TRUE(h.get("btnSetting")->isEnabled());
    }
}

TEST(Apply, NothingEnabledIsAUserError) {
    WindowHarness h;
    TForm1& form = h.open();
    QTest::mouseClick(h.get<QPushButton>("btnSetting"), Qt::LeftButton);
    EXPECT_EQ(form.statusText(), U("エラー：画像が選択されていません"));
    // The missing selection goes to the status line only; no error box is recorded.
    EXPECT_TRUE(h.errors.isEmpty());
}

TEST(Apply, BuildsTheEnabledSlotsAndInstallsThePage) {
    WindowHarness h;
    h.dir.write("a.gif", "GIF89a");
    h.dir.write("b.png", "png bytes");
    TForm1& form = h.open();
    h.get<QCheckBox>("chkPict1")->setChecked(true);
    h.get<QLineEdit>("edtFName1")->setText(QString::fromStdString(h.dir.file("a.gif")));
    h.get<QCheckBox>("chkPict3")->setChecked(true);
    h.get<QLineEdit>("edtFName3")->setText(QString::fromStdString(h.dir.file("b.png")));
    QTest::mouseClick(h.get<QPushButton>("btnSetting"), Qt::LeftButton);

    EXPECT_EQ(form.statusText(), U("設定完了"));
    EXPECT_TRUE(h.errors.isEmpty()) << h.errors.join("\n").toStdString();
    // Copies land in the data folder under the slot number in brackets and the source name: slot
    // 3's b.png becomes [3]b.png.
    EXPECT_EQ(h.dir.read("data/[1]a.gif"), "GIF89a");
    EXPECT_EQ(h.dir.read("data/[3]b.png"), "png bytes");
    // The backend receives an empty path first and the page path second.
    const std::vector<std::string> installed = {"", h.dir.folder() + "data/Lumivane.htm"};
    EXPECT_EQ(h.wallpapers, installed);
}

TEST(Apply, ARaisedErrorIsShownAndTheButtonComesBack) {
    WindowHarness h;
    h.dir.write("broken.bmp", "not a bitmap");
    TForm1& form = h.open();
    h.get<QCheckBox>("chkPict1")->setChecked(true);
    h.get<QLineEdit>("edtFName1")->setText(QString::fromStdString(h.dir.file("broken.bmp")));
    QTest::mouseClick(h.get<QPushButton>("btnSetting"), Qt::LeftButton);

    // The raised error reaches the showError hook exactly once, and the status keeps the text of
    // the effect stage where the build stopped.
    ASSERT_EQ(h.errors.size(), 1);
    EXPECT_FALSE(h.errors[0].isEmpty());
    EXPECT_EQ(form.statusText(), U("画像にエフェクトを加えています..."));
    EXPECT_TRUE(h.get("btnSetting")->isEnabled());
    // No wallpaper is set, as the build never reached that stage.
    EXPECT_TRUE(h.wallpapers.empty());
}

TEST(Apply, LargeCopyGoesThroughTheProgressDialogAndCompletes) {
    WindowHarness h;
    // A 6 MiB file (6,291,456 bytes) of the letter x; its copy is compared by size alone.
    const std::string big(6 * 1024 * 1024, 'x');
    h.dir.write("big.gif", big);
    TForm1& form = h.open();
    form.show();
    h.get<QCheckBox>("chkPict1")->setChecked(true);
    h.get<QLineEdit>("edtFName1")->setText(QString::fromStdString(h.dir.file("big.gif")));
    // The slot is called directly rather than through a mouse click.
    form.btnSettingClick();

    EXPECT_EQ(form.statusText(), U("設定完了"));
    EXPECT_EQ(h.dir.read("data/[1]big.gif").size(), big.size());
    // An empty warning list shows the copy ran to its end.
    EXPECT_TRUE(h.warnings.isEmpty()) << "not cancelled";
    // No progress dialog is left among the form's children after the build.
    EXPECT_TRUE(form.findChildren<QProgressDialog*>().isEmpty());
}

} // namespace
} // namespace lumivane::test
