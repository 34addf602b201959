/*
 * Drives the window's modal dialogs: the version box, the colour dialog behind the background
 * panel, the file browser of a slot row and the error box raised while settings load. A click that
 * opens a modal dialog does not return until the dialog closes, so each test first calls
 * WhenModalShows. Its 10 ms timer then runs the test's action inside the dialog's own event loop,
 * and the click returns afterwards with the captured values ready to check. Every action also arms
 * CloseLeftoverModalsLater, so a dialog that stays open fails the test after ten seconds instead
 * of hanging it.
 */
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "Controls.h"
#include "WindowHarness.h"

namespace lumivane::test {
namespace {

// Used for every expected string that holds non-ASCII text, so the literal is read as UTF-8.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Closes every modal dialog still open after a while, so that a dialog the test failed to close (or a
// message box it raised) fails the test instead of hanging it.
void CloseLeftoverModalsLater() {
    // Parented to the application rather than the test, so it keeps ticking after the lambda that
    // armed it returns; it deletes itself once no modal is active.
    auto* watchdog = new QTimer(qApp);
    watchdog->setInterval(100);
    // Held through a shared_ptr because the lambda is stored by the connection and must keep the
    // clock alive as long as the timer runs.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(watchdog, &QTimer::timeout, [watchdog, started] {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog that was closed normally stops the watchdog on its next 100 ms tick, with no
        // failure.
        if (modal == nullptr) {
            watchdog->stop();
            watchdog->deleteLater();
            return;
        }
        // Grace period of 10000 ms before a still-open modal counts as left behind.
        if (started->elapsed() < 10000) {
            return;
        }
        ADD_FAILURE() << "a modal dialog was left open: " << modal->metaObject()->className();
        // A QDialog is rejected so that its exec returns; any other modal widget can only be
        // closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    });
    watchdog->start();
}

// Runs act on the next modal dialog once it is shown (the caller then opens it and waits in it).
void WhenModalShows(std::function<void(QWidget*)> act) {
    // Polls every 10 ms; the timer deletes itself after its one action.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Acts only once the active modal widget is also visible, so the action sees the dialog as
        // shown.
        if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            // Armed before the action, so a failed ASSERT inside it, which returns from the lambda
            // without closing the dialog, still ends with the dialog closed.
            CloseLeftoverModalsLater();
            act(dialog);
        }
    });
    timer->start();
}

// The click blocks until the box is accepted, so title and text are already filled when the checks
// below run.
TEST(Dialogs, VersionBoxNamesTheVersion) {
    WindowHarness h;
    h.open();
    QString title, text;
    WhenModalShows([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        box->accept();
    });
    QTest::mouseClick(h.get<QPushButton>("btnVersion"), Qt::LeftButton);
    EXPECT_EQ(title, U("バージョン情報"));
    EXPECT_EQ(text, "Lumivane v.1.02");
}

// The dialog starts from the last colour chosen, not from the panel's current colour, and a cancel
// leaves the panel untouched.
TEST(Dialogs, ColourDialogStartsFromTheLastChoiceAndCancelKeepsThePanel) {
    WindowHarness h;
    TForm1& form = h.open();
    auto* panel = h.form->findChild<Panel*>("pnlBGround");
    QColor offered;
    WhenModalShows([&](QWidget* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        ASSERT_NE(colours, nullptr);
        offered = colours->currentColor();
        colours->setCurrentColor(QColor(10, 20, 30));
        colours->accept();
    });
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(Qt::black)) << "black the first time, not the panel's white";
    EXPECT_EQ(panel->color(), QColor(10, 20, 30));
    // The stored value packs red in the low byte: (10, 20, 30) gives 0x001E140A.
    EXPECT_EQ(form.currentSettings().backgroundColor, 30 << 16 | 20 << 8 | 10);

    // The panel is set back to white by hand, so the second dialog shows whether it offers the
    // panel's colour or the remembered one.
    panel->setColor(Qt::white);
    WhenModalShows([&](QWidget* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        ASSERT_NE(colours, nullptr);
        offered = colours->currentColor();
        colours->setCurrentColor(QColor(200, 0, 0));
        colours->reject();
    });
    QTest::mouseClick(panel, Qt::LeftButton);
    // The remembered choice from the first round, although the panel now shows white.
    EXPECT_EQ(offered, QColor(10, 20, 30));
    EXPECT_EQ(panel->color(), QColor(Qt::white));
}

// Rows 1 and 4 are switched on so that both browse buttons could be used; only row 4's button is
// clicked.
TEST(Dialogs, BrowseFillsItsOwnRowAndCancelChangesNothing) {
    WindowHarness h;
    h.dir.write("sea.jpg", "jpeg");
    h.open();
    h.get<QCheckBox>("chkPict1")->setChecked(true);
    h.get<QCheckBox>("chkPict4")->setChecked(true);
    h.get<QLineEdit>("edtFName4")->setText("/old.png");

    QStringList filters;
    QString selectedFilter;
    WhenModalShows([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        filters = files->nameFilters();
        selectedFilter = files->selectedNameFilter();
        files->reject();
    });
    // Cancelling must leave row 4's earlier text in place.
    QTest::mouseClick(h.get<QPushButton>("btnReference4"), Qt::LeftButton);
    EXPECT_EQ(h.get<QLineEdit>("edtFName4")->text(), "/old.png");
    // Filter captions and patterns must match exactly and in this order; the first, all-formats
    // entry is the one preselected.
    const QStringList expected = {
        U("すべての対応形式(*.swf,*.bmp,*.jpg,*.jpeg,*.gif,*.png) (*.swf *.bmp *.jpg *.gif *.png)"),
        U("フラッシュファイル(*.swf) (*.swf)"),
        U("ビットマップ(*.bmp) (*.bmp)"),
        U("JPEG(*.jpg,*.jpeg) (*.jpg)"),
        U("GIF(*.gif) (*.gif)"),
        U("PNG(*.png) (*.png)")};
    EXPECT_EQ(filters, expected);
    EXPECT_EQ(selectedFilter, expected[0]);

    const QString chosen = QString::fromStdString(h.dir.file("sea.jpg"));
    WhenModalShows([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        // Typed into the dialog's name field, as a user would; selecting in its list would race the
        // dialog's background scan of the folder.
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(chosen);
        static_cast<QDialog*>(files)->accept(); // QFileDialog keeps its override protected
    });
    QTest::mouseClick(h.get<QPushButton>("btnReference4"), Qt::LeftButton);
    // Accepting with a full path typed in puts that path into row 4's name field.
    EXPECT_EQ(h.get<QLineEdit>("edtFName4")->text(), chosen);
    // The other enabled row stays empty, so the result goes only to the row whose button was
    // clicked.
    EXPECT_TRUE(h.get<QLineEdit>("edtFName1")->text().isEmpty());
}

// The error box appears while the TForm1 constructor loads the settings, so WhenModalShows is
// armed before the form is built.
TEST(Dialogs, EscapedErrorIsShownInAnErrorBoxTitledLumivane) {
    TempDir dir;
    // A colour value that is not a hex number.
    dir.write("LumivaneSetting.ini", SettingsFile({"pnlBGround=0xGG"}));
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModalShows([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    TForm1Hooks hooks;
    hooks.setWallPaper = [](const std::string&) {};
    TForm1 form(dir.folder(), hooks);
    EXPECT_EQ(title, "Lumivane");
    // The message shows the bad value with its 0x prefix written as $.
    EXPECT_EQ(text, U("'$GG' は整数ではありません"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    // The status bar keeps the loading message because the load stopped at the error.
    EXPECT_EQ(form.statusText(), U("前回設定読み込み中..."));
}

} // namespace
} // namespace lumivane::test
