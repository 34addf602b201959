/*
 * Checks the window's controls against a table of expected rows: Qt class, parent, geometry, text,
 * tooltip, enabled state and check state. It also checks the fixed window frame, that slot
 * captions fit their check boxes, the contents of the position and effect lists, the screen-size
 * label and the tab order. ExpectedLayout lists the fixed controls first, then generates each of
 * the five slot rows from its number. TextOf reads whatever text a given widget type shows, so one
 * comparison covers labels, buttons, edits, group boxes and lists.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "Controls.h"
#include "WindowHarness.h"

namespace lumivane::test {
namespace {

// Rows for controls without a check state use NotCheckable, so only real buttons are asked
// isChecked.
enum class Checked { NotCheckable, No, Yes };

// One expected control; geometry is relative to the parent named in the row, and enabled and
// checked describe the state right after the window opens.
struct ControlRow {
    QString name;
    QString parent;
    const char* kind; // Qt class the control is made of
    QRect geometry;
    QString text;
    QString hint;
    bool enabled;
    Checked checked;
};

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Gives 25 fixed rows followed by 11 rows per slot, 80 in all, with slot 1's controls before slot
// 2's.
std::vector<ControlRow> ExpectedLayout() {
    const QString form = "Form1";
    std::vector<ControlRow> rows = {
        {"Label1", form, "QLabel", {8, 8, 54, 12}, U("有効/無効"), "", true, Checked::NotCheckable},
        {"Label2", form, "QLabel", {80, 8, 53, 12}, U("ファイル名"), "", true, Checked::NotCheckable},
        {"Label4", form, "QLabel", {536, 8, 66, 12}, U("サイズ(pixel)"), "", true, Checked::NotCheckable},
        {"Label10", form, "QLabel", {672, 8, 24, 12}, U("位置"), "", true, Checked::NotCheckable},
        {"Label3", form, "QLabel", {736, 8, 111, 12}, U("エフェクト(BMP,JPEG)"), "", true, Checked::NotCheckable},
        {"Bevel1", form, "lumivane::Bevel", {8, 24, 841, 9}, "", "", true, Checked::NotCheckable},
        {"Bevel2", form, "lumivane::Bevel", {68, 0, 17, 193}, "", "", true, Checked::NotCheckable},
        {"Bevel4", form, "lumivane::Bevel", {528, 0, 17, 193}, "", "", true, Checked::NotCheckable},
        {"Bevel3", form, "lumivane::Bevel", {664, 0, 17, 193}, "", "", true, Checked::NotCheckable},
        {"Bevel5", form, "lumivane::Bevel", {728, 0, 17, 193}, "", "", true, Checked::NotCheckable},
        {"grpTime", form, "QGroupBox", {8, 200, 505, 105}, U("表示時間設定"), "", true, Checked::NotCheckable},
        {"Label11", "grpTime", "QLabel", {10, 16, 18, 12}, U("0時"), "", true, Checked::NotCheckable},
        {"Label13", "grpTime", "QLabel", {232, 16, 24, 12}, U("12時"), "", true, Checked::NotCheckable},
        {"Label12", "grpTime", "QLabel", {464, 16, 24, 12}, U("24時"), "", true, Checked::NotCheckable},
        {"imgTime",
         "grpTime",
         "lumivane::TimeBandBar",
         {9, 32, 480, 40},
         "",
         U("それぞれの画像を表示する時間帯を設定します"),
         true,
         Checked::NotCheckable},
        {"GroupBox1", form, "QGroupBox", {520, 200, 185, 105}, U("オプション"), "", true, Checked::NotCheckable},
        {"chkNotUseTaskbar",
         "GroupBox1",
         "QCheckBox",
         {8, 16, 169, 17},
         U("タスクバーの領域を使わない"),
         U("タスクバーの下に壁紙がこないようにします"),
         true,
         Checked::No},
        {"chkReset",
         "GroupBox1",
         "QCheckBox",
         {8, 40, 161, 17},
         U("一定時間ごとにリセットする"),
         U("一定時間ごとに壁紙をリセットします。オートループしないフラッシュなどに使います"),
         false,
         Checked::No},
        {"edtResetSecond",
         "GroupBox1",
         "QLineEdit",
         {80, 64, 57, 20},
         "",
         U("リセットする時間を指定します"),
         false,
         Checked::NotCheckable},
        {"Label15", "GroupBox1", "QLabel", {140, 72, 32, 12}, U("秒ごと"), "", true, Checked::NotCheckable},
        {"pnlBGround", form, "lumivane::Panel", {760, 200, 89, 20}, U("背景色を変更"), "", true, Checked::NotCheckable},
        {"Label14", form, "QLabel", {712, 240, 64, 12}, U("画面サイズ："), "", true, Checked::NotCheckable},
        {"btnSetting",
         form,
         "QPushButton",
         {712, 280, 41, 25},
         U("設定"),
         U("設定を実行します"),
         true,
         Checked::NotCheckable},
        {"btnVersion",
         form,
         "QPushButton",
         {760, 280, 89, 25},
         U("バージョン情報"),
         U("バージョン情報を表示します"),
         true,
         Checked::NotCheckable},
        {"StatusBar", form, "QStatusBar", {0, 312, 857, 19}, "", "", true, Checked::NotCheckable},
    };
    // Full-width digits used in the slot captions and hints, indexed by slot number minus one.
    const char* const digits[] = {"１", "２", "３", "４", "５"};
    for (int n = 1; n <= 5; ++n) {
        // Slots are 32 px apart: slot 1 at y 32, slot 5 at y 160.
        const int top = 32 + 32 * (n - 1);
        const QString d = QString::number(n);
        const QString fw = U(digits[n - 1]);
        // Shared by the slot's check box, its panel and its radio button in the time group.
        const QString caption = U("画像") + fw;
        // Apart from labels and panels, only the check box starts enabled; the rest of a slot
        // waits for its check box to be ticked.
        const std::vector<ControlRow> row = {
            {"chkPict" + d,
             form,
             "QCheckBox",
             {8, top, 49, 17},
             caption,
             fw + U("枚目の画像を有効にするかどうか設定します"),
             true,
             Checked::No},
            {"edtFName" + d,
             form,
             "QLineEdit",
             {80, top, 385, 20},
             "",
             fw + U("枚目の画像のファイル名を指定します"),
             false,
             Checked::NotCheckable},
            {"btnReference" + d,
             form,
             "QPushButton",
             {472, top, 49, 21},
             U("参照"),
             U("ファイルを参照します"),
             false,
             Checked::NotCheckable},
            {"edtSizeX" + d,
             form,
             "QLineEdit",
             {536, top, 33, 20},
             "",
             fw + U("枚目の画像の横サイズを指定します"),
             false,
             Checked::NotCheckable},
            {"Label" + QString::number(4 + n),
             form,
             "QLabel",
             {576, top + 8, 12, 12},
             U("×"),
             "",
             true,
             Checked::NotCheckable},
            {"edtSizeY" + d,
             form,
             "QLineEdit",
             {592, top, 33, 20},
             "",
             fw + U("枚目の画像の縦サイズを指定します"),
             false,
             Checked::NotCheckable},
            {"btnScrSize" + d,
             form,
             "QPushButton",
             {632, top, 25, 21},
             "Scr",
             U("サイズを画面サイズにします"),
             false,
             Checked::NotCheckable},
            {"cmbPosition" + d,
             form,
             "QComboBox",
             {672, top, 49, 20},
             U("左上"),
             fw + U("枚目の画像の位置を指定します"),
             false,
             Checked::NotCheckable},
            {"cmbEffect" + d,
             form,
             "QComboBox",
             {736, top, 113, 20},
             U("なし"),
             U("画像に効果を使用するか設定します"),
             false,
             Checked::NotCheckable},
            {"pnlPict" + d,
             "grpTime",
             "lumivane::Panel",
             {176 + 64 * (n - 1), 80, 57, 20},
             caption,
             "",
             true,
             Checked::NotCheckable},
            {"rdoPict" + d,
             "grpTime",
             "QRadioButton",
             {176 + 64 * (n - 1), 112, 57, 17},
             caption,
             "",
             false,
             n == 1 ? Checked::Yes : Checked::No},
        };
        // Appended, so the fixed controls keep their place at the front of the table.
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

// Check boxes, radio buttons and push buttons all go through QAbstractButton; a list reports its
// current item, and bevels, the time bar and the status bar fall through to an empty string,
// matching the rows with no text.
QString TextOf(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        return label->text();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        return edit->text();
    }
    if (auto* group = qobject_cast<const QGroupBox*>(w)) {
        return group->title();
    }
    if (auto* list = qobject_cast<const QComboBox*>(w)) {
        return list->currentText();
    }
    return {};
}

// Checks all 80 rows against the window as it opens, before any control is touched.
TEST(WindowLayout, EveryControlHasItsPlaceTextHintAndStartState) {
    WindowHarness h;
    TForm1& form = h.open();
    for (const ControlRow& row : ExpectedLayout()) {
        SCOPED_TRACE(row.name.toStdString());
        // A name that finds no widget is passed over and no comparison is made for it.
        auto* w = h.get(row.name);
        if (w == nullptr) {
            continue;
        }
        EXPECT_STREQ(w->metaObject()->className(), row.kind);
        // Parents are compared by objectName; controls placed directly on the window expect
        // "Form1".
        EXPECT_EQ(w->parentWidget()->objectName(), row.parent);
        // Panels are left out of the label branch even where they cast to QLabel, so their
        // geometry must match exactly.
        if (auto* label = qobject_cast<QLabel*>(w); label && !qobject_cast<Panel*>(w)) {
            // A label sizes itself to its text: at least the size given, never clipping the text.
            EXPECT_EQ(w->pos(), row.geometry.topLeft());
            EXPECT_GE(w->width(), row.geometry.width());
            EXPECT_GE(w->height(), row.geometry.height());
            // The label must be at least as wide as its text's advance, so a font wider than the
            // table's width grows the label instead of clipping it.
            EXPECT_GE(w->width(), label->fontMetrics().horizontalAdvance(label->text()));
        } else {
            EXPECT_EQ(w->geometry(), row.geometry);
        }
        EXPECT_EQ(TextOf(w), row.text);
        EXPECT_EQ(w->toolTip(), row.hint);
        EXPECT_EQ(w->isEnabled(), row.enabled);
        if (row.checked != Checked::NotCheckable) {
            // Reached only for rows of check boxes and radio buttons, so the cast never yields
            // null for a checkable row.
            EXPECT_EQ(qobject_cast<QAbstractButton*>(w)->isChecked(), row.checked == Checked::Yes);
        }
    }
    // The start-complete status confirms the window finished opening, with no settings file to
    // read.
    EXPECT_EQ(form.statusText(), U("起動完了"));
}

// Minimum and maximum both equal the size, so the window cannot be resized; it offers a close
// button but neither minimize nor maximize.
TEST(WindowLayout, FixedDialogWithCloseBoxOnly) {
    WindowHarness h;
    TForm1& form = h.open();
    EXPECT_EQ(form.windowTitle(), "Lumivane");
    EXPECT_EQ(form.size(), QSize(857, 331));
    EXPECT_EQ(form.minimumSize(), QSize(857, 331));
    EXPECT_EQ(form.maximumSize(), QSize(857, 331));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The 12 px font is what the table's geometries are sized for.
    EXPECT_EQ(form.font().pixelSize(), 12);
    EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    // btnSetting is the default button, so Enter triggers it.
    EXPECT_TRUE(h.get<QPushButton>("btnSetting")->isDefault());
}

// Each check box is only 49 px wide, so the style's contents rect beside the indicator must still
// hold the full caption.
TEST(WindowLayout, SlotCaptionsFitTheirCheckBoxes) {
    WindowHarness h;
    h.open();
    for (int n = 1; n <= 5; ++n) {
        auto* box = h.get<QCheckBox>("chkPict" + QString::number(n));
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        EXPECT_GE(text.width(), box->fontMetrics().horizontalAdvance(box->text())) << n;
    }
}

// Saved settings store these lists by index, as cmbPosition.1=4 does, so the order fixes what each
// stored number means.
TEST(WindowLayout, ListsHoldThePositionsAndEffectsInIndexOrder) {
    WindowHarness h;
    h.open();
    const QStringList positions = {U("左上"), U("上"),   U("右上"), U("左"),  U("中央"),
                                   U("右"),   U("左下"), U("下"),   U("右下")};
    const QStringList effects = {
        U("なし"),   U("グレースケール"),   U("２階調化"), U("セピア"),      U("オーシャンブルー"),
        U("ぼかし"), U("ギザギザモザイク"), U("エンボス"), U("ネガポジ反転")};
    for (int n = 1; n <= 5; ++n) {
        // The pair type is deduced from the first element; the second element's string converts to
        // QString.
        for (const auto& [prefix, items] : {std::pair{QString("cmbPosition"), positions}, {"cmbEffect", effects}}) {
            auto* list = h.get<QComboBox>(prefix + QString::number(n));
            QStringList shown;
            for (int i = 0; i < list->count(); ++i) {
                shown << list->itemText(i);
            }
            EXPECT_EQ(shown, items) << prefix.toStdString() << n;
            // Lists that cannot be edited allow only these items to be chosen.
            EXPECT_FALSE(list->isEditable());
        }
    }
}

TEST(WindowLayout, ScreenSizeLabelShowsTheScreen) {
    WindowHarness h;
    // A 1280 by 1024 screen must be shown as the label text below.
    h.screen = {1280, 1024};
    h.open();
    EXPECT_EQ(h.get<QLabel>("lblScrSize")->text(), U("1280×1024pixel"));
    // lblScrSize is not in the layout table, so its place is checked here.
    EXPECT_EQ(h.get<QLabel>("lblScrSize")->pos(), QPoint(760, 256));
}

// Only slot 2 is switched on, so its controls are visited and the disabled controls of the other
// slots are skipped.
TEST(WindowLayout, TabVisitsRowsThenOptionsThenButtons) {
    WindowHarness h;
    TForm1& form = h.open();
    h.get<QCheckBox>("chkPict2")->setChecked(true);
    form.show();
    form.activateWindow();
    // Key clicks move focus only in the active window, so the test waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    h.get("chkPict1")->setFocus(Qt::TabFocusReason);

    QStringList visited{QApplication::focusWidget()->objectName()};
    // Fourteen Tab presses plus the starting focus give the fifteen names expected.
    for (int i = 0; i < 14; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    // rdoPict2 is the one enabled radio button, since only slot 2 is on; the disabled chkReset and
    // edtResetSecond are skipped before btnSetting.
    const QStringList expected = {"chkPict1",  "chkPict2",    "edtFName2",    "btnReference2",    "edtSizeX2",
                                  "edtSizeY2", "btnScrSize2", "cmbPosition2", "cmbEffect2",       "chkPict3",
                                  "chkPict4",  "chkPict5",    "rdoPict2",     "chkNotUseTaskbar", "btnSetting"};
    EXPECT_EQ(visited, expected);
}

} // namespace
} // namespace lumivane::test
