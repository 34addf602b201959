/*
 * Builds the main dialog by hand at fixed pixel positions and names each row control as a prefix
 * plus its slot number 1 to 5, so control<T>() can find it with findChild. The constructor loads
 * the settings through FormCreate and puts them into the controls via LoadListener and
 * showLoadedSettings. currentSettings reads them back on top of m_settings, the band state that
 * the TimeBandBar shares by reference. Apply passes these settings to BuildWallpaper with this
 * window as the BuildHost, which answers its calls for screen sizes, status, copy progress and the
 * wallpaper itself, using TForm1Hooks where they are set. Closing saves through FormClose, and
 * every handler runs inside guarded, so an escaping std::exception becomes a message box instead
 * of ending the program.
 */
#include "TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>
#include <exception>

#include "Controls.h"
#include "TimeBandBar.h"
#include "lumivane/BandLogic.h"
#include "lumivane/FileSystem.h"
#include "lumivane/PathRules.h"
#include "lumivane/SettingsFile.h"

namespace lumivane {

namespace {

// Placed in front of each row's tooltips, indexed by slot minus one.
const char* const kFullWidthDigits[kSlotCount] = {"１", "２", "３", "４", "５"};

// The row controls that follow the row's check box, in the order the row switch visits them.
const char* const kRowPrefixes[] = {"edtFName", "btnReference", "btnScrSize", "edtSizeX",
                                    "edtSizeY", "cmbPosition",  "cmbEffect",  "rdoPict"};

// Copies larger than this show a progress dialog.
constexpr uint64_t kProgressThreshold = 4 * 1024 * 1024;

// Every caption in this file is a UTF-8 literal and comes through here to become a QString.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Returns the same pointer, typed as W, so the caller can go on using it; the object name set here
// is what control<T>() and findChild look up.
template <typename W> W* Place(W* widget, const QString& name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

// Labels size themselves to their text: the size given is that of the text in the font the layout was
// drawn for, and a label grows where the font in use needs more room.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height) {
    // Never shrinks below the given size: with a given 54x12 and a size hint of 60x14, the label
    // becomes 60x14.
    auto* label = Place(new QLabel(text, parent), name, left, top, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QSize needed = label->sizeHint();
    label->resize(std::max(width, needed.width()), std::max(height, needed.height()));
    return label;
}

// Check boxes and radio buttons as narrow as the layout expects: the caption follows the indicator
// with the small gap of the platform the layout was drawn for.
class CompactButtonStyle : public QProxyStyle {
public:
    // Only the caption gap is replaced; every other metric comes from the base style.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing || metric == PM_RadioButtonLabelSpacing) {
            return 3;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Without auto-fill the Window colour set in the palette would not be painted behind the widget.
void SetBackground(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// executableFolder must end with its separator, since the name is appended directly: "dir/" gives
// "dir/lumivane".
IniTavoEnvironment EnvironmentFor(const std::string& executableFolder) {
    IniTavoEnvironment env = IniTavoEnvironment::Native();
    env.executablePath = executableFolder + "lumivane";
    return env;
}

} // namespace

// Entries are separated by ";;", and each is a description followed by its patterns in
// parentheses; btnReferenceClick selects the first entry in advance.
QString OpenFileFilter() {
    return U("すべての対応形式(*.swf,*.bmp,*.jpg,*.jpeg,*.gif,*.png) (*.swf *.bmp *.jpg *.gif *.png);;"
             "フラッシュファイル(*.swf) (*.swf);;"
             "ビットマップ(*.bmp) (*.bmp);;"
             "JPEG(*.jpg,*.jpeg) (*.jpg);;"
             "GIF(*.gif) (*.gif);;"
             "PNG(*.png) (*.png)");
}

// The font is sized in pixels, not points, so the text keeps the height that the fixed geometry
// was laid out for; if the preferred family is missing, IPAPGothic is asked for without checking.
QFont WindowFont() {
    const QString preferred = U("ＭＳ Ｐゴシック");
    QFont font(QFontDatabase::families().contains(preferred) ? preferred : QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    return font;
}

// Loading switches rows on through the model; this puts each switch on the controls at once.
class TForm1::LoadListener : public SlotSwitchListener {
public:
    explicit LoadListener(TForm1& form) : m_form(form) {}
    void slotSwitched(int slot, bool checked) override {
        auto* box = m_form.control<QCheckBox>(QStringLiteral("chkPict"), slot);
        // The blocker keeps toggled from reaching chkPictClick, which would call SwitchSlot a
        // second time on the model the loader is already changing.
        const QSignalBlocker blocker(box);
        box->setChecked(checked);
        m_form.switchRowControls(slot, checked);
        m_form.m_imgTime->paintBands();
    }

private:
    TForm1& m_form;
};

std::string TForm1::DefaultExecutableFolder() {
    return ProgramFolder();
}

// The stores are made in the initializer list from m_executableFolder, so that member must stay
// declared before m_iniTavo and m_iniTavoPict, or they would read an unconstructed string.
TForm1::TForm1(std::string executableFolder, TForm1Hooks hooks, QWidget* parent)
    : QDialog(parent), m_executableFolder(std::move(executableFolder)), m_hooks(std::move(hooks)),
      m_iniTavo(MakeSettingsStore(EnvironmentFor(m_executableFolder))),
      m_iniTavoPict(MakeCopiedFileListStore(EnvironmentFor(m_executableFolder))) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lumivane"));
    // Title and close box only, with no minimise or maximise; together with setFixedSize the
    // window cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(857, 331);
    setSizeGripEnabled(false);
    setFont(WindowFont());
    SetBackground(this, palette().color(QPalette::Button));

    // The order matters: setTabOrders and FormCreate look up and use the widgets that
    // createControls makes.
    createControls();
    setTabOrders();
    FormCreate();
}

TForm1::~TForm1() = default;

// The name is prefix plus the decimal slot number, e.g. ("edtFName", 3) gives "edtFName3"; the
// result is null when no child has that name.
template <typename T> T* TForm1::control(const QString& prefix, int slot) const {
    return findChild<T*>(prefix + QString::number(slot));
}

void TForm1::createControls() {
    // Separator lines first, so that every control lies above them.
    Place(new Bevel(Qt::Horizontal, this), QStringLiteral("Bevel1"), 8, 24, 841, 9);
    // Each pair is an object name and a left edge; the height of 193 spans the header and all five
    // rows.
    const std::pair<const char*, int> verticals[] = {{"Bevel2", 68}, {"Bevel4", 528}, {"Bevel3", 664}, {"Bevel5", 728}};
    for (const auto& [name, left] : verticals) {
        Place(new Bevel(Qt::Vertical, this), U(name), left, 0, 17, 193);
    }

    MakeLabel(this, QStringLiteral("Label1"), U("有効/無効"), 8, 8, 54, 12);
    MakeLabel(this, QStringLiteral("Label2"), U("ファイル名"), 80, 8, 53, 12);
    MakeLabel(this, QStringLiteral("Label4"), U("サイズ(pixel)"), 536, 8, 66, 12);
    MakeLabel(this, QStringLiteral("Label10"), U("位置"), 672, 8, 24, 12);
    MakeLabel(this, QStringLiteral("Label3"), U("エフェクト(BMP,JPEG)"), 736, 8, 111, 12);

    for (int n = 1; n <= kSlotCount; ++n) {
        // Rows are 32 pixels apart: row 1 at y 32, row 5 at y 160.
        const int top = 32 + 32 * (n - 1);
        const QString digit = QString::number(n);
        const QString fw = U(kFullWidthDigits[n - 1]);

        auto* chk = Place(new QCheckBox(U(kSlotCaptions[n - 1]), this), "chkPict" + digit, 8, top, 49, 17);
        chk->setToolTip(fw + U("枚目の画像を有効にするかどうか設定します"));
        // toggled also fires on setChecked from code, which is why the loading paths block this
        // box's signals.
        connect(chk, &QCheckBox::toggled, this, &TForm1::chkPictClick);

        auto* name = Place(new QLineEdit(this), "edtFName" + digit, 80, top, 385, 20);
        name->setToolTip(fw + U("枚目の画像のファイル名を指定します"));

        auto* browse = Place(new QPushButton(U("参照"), this), "btnReference" + digit, 472, top, 49, 21);
        browse->setToolTip(U("ファイルを参照します"));
        connect(browse, &QPushButton::clicked, this, &TForm1::btnReferenceClick);

        auto* sizeX = Place(new QLineEdit(this), "edtSizeX" + digit, 536, top, 33, 20);
        sizeX->setToolTip(fw + U("枚目の画像の横サイズを指定します"));
        // The separators are named Label5 to Label9, after the header labels.
        MakeLabel(this, "Label" + QString::number(4 + n), U("×"), 576, top + 8, 12, 12);
        auto* sizeY = Place(new QLineEdit(this), "edtSizeY" + digit, 592, top, 33, 20);
        sizeY->setToolTip(fw + U("枚目の画像の縦サイズを指定します"));
        for (QLineEdit* edit : {sizeX, sizeY}) {
            // With the input method off, the keys reach eventFilter, which lets only digits and
            // backspace through to the size edits.
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
            edit->installEventFilter(this);
        }

        auto* scr = Place(new QPushButton(QStringLiteral("Scr"), this), "btnScrSize" + digit, 632, top, 25, 21);
        scr->setToolTip(U("サイズを画面サイズにします"));
        connect(scr, &QPushButton::clicked, this, &TForm1::btnScrSizeClick);

        auto* position = Place(new QComboBox(this), "cmbPosition" + digit, 672, top, 49, 20);
        for (const char* caption : kPositionCaptions) {
            position->addItem(U(caption));
        }
        position->setToolTip(fw + U("枚目の画像の位置を指定します"));

        auto* effect = Place(new QComboBox(this), "cmbEffect" + digit, 736, top, 113, 20);
        for (const char* caption : kEffectCaptions) {
            effect->addItem(U(caption));
        }
        effect->setToolTip(U("画像に効果を使用するか設定します"));

        // Every row control except the check box starts disabled; switchRowControls turns them on
        // when the row is checked.
        for (QWidget* w : std::initializer_list<QWidget*>{name, browse, sizeX, sizeY, scr, position, effect}) {
            w->setEnabled(false);
        }
    }

    auto* grpTime = Place(new QGroupBox(U("表示時間設定"), this), QStringLiteral("grpTime"), 8, 200, 505, 105);
    MakeLabel(grpTime, QStringLiteral("Label11"), U("0時"), 10, 16, 18, 12);
    MakeLabel(grpTime, QStringLiteral("Label13"), U("12時"), 232, 16, 24, 12);
    MakeLabel(grpTime, QStringLiteral("Label12"), U("24時"), 464, 16, 24, 12);
    // The bar gets m_settings by reference, so band changes made by either side are seen by both.
    m_imgTime = Place(new TimeBandBar(m_settings, grpTime), QStringLiteral("imgTime"), 9, 32, 480, 40);
    m_imgTime->setToolTip(U("それぞれの画像を表示する時間帯を設定します"));
    for (int n = 1; n <= kSlotCount; ++n) {
        // Legends are 64 pixels apart: x 176, 240, 304, 368, 432.
        const int left = 176 + 64 * (n - 1);
        const QColor color = ToQColor(kSlotColors[n - 1]);
        auto* legend =
            Place(new Panel(U(kSlotCaptions[n - 1]), grpTime), "pnlPict" + QString::number(n), left, 80, 57, 20);
        legend->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        legend->setColor(color);
        // Laid out below the group's lower edge, as the radio buttons are never meant to be seen.
        auto* radio = Place(new QRadioButton(U(kSlotCaptions[n - 1]), grpTime), "rdoPict" + QString::number(n), left,
                            112, 57, 17);
        SetBackground(radio, color);
        radio->setEnabled(false);
        // Radio buttons with the same parent are auto-exclusive, so at most one is checked;
        // currentSettings takes the checked one as selectedRadio.
        radio->setChecked(n == 1);
    }

    auto* options = Place(new QGroupBox(U("オプション"), this), QStringLiteral("GroupBox1"), 520, 200, 185, 105);
    m_chkNotUseTaskbar = Place(new QCheckBox(U("タスクバーの領域を使わない"), options),
                               QStringLiteral("chkNotUseTaskbar"), 8, 16, 169, 17);
    m_chkNotUseTaskbar->setToolTip(U("タスクバーの下に壁紙がこないようにします"));
    connect(m_chkNotUseTaskbar, &QCheckBox::toggled, this, &TForm1::chkNotUseTaskbarClick);
    m_chkReset =
        Place(new QCheckBox(U("一定時間ごとにリセットする"), options), QStringLiteral("chkReset"), 8, 40, 161, 17);
    m_chkReset->setToolTip(U("一定時間ごとに壁紙をリセットします。オートループしないフラッシュなどに使います"));
    m_chkReset->setEnabled(false);
    connect(m_chkReset, &QCheckBox::toggled, this, &TForm1::chkResetClick);
    m_edtResetSecond = Place(new QLineEdit(options), QStringLiteral("edtResetSecond"), 80, 64, 57, 20);
    m_edtResetSecond->setToolTip(U("リセットする時間を指定します"));
    m_edtResetSecond->setEnabled(false);
    m_edtResetSecond->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_edtResetSecond->installEventFilter(this);
    MakeLabel(options, QStringLiteral("Label15"), U("秒ごと"), 140, 72, 32, 12);

    m_pnlBGround = Place(new Panel(U("背景色を変更"), this), QStringLiteral("pnlBGround"), 760, 200, 89, 20);
    m_pnlBGround->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The loaded colour replaces this in showLoadedSettings.
    m_pnlBGround->setColor(Qt::white);
    connect(m_pnlBGround, &Panel::clicked, this, &TForm1::pnlBGroundClick);

    MakeLabel(this, QStringLiteral("Label14"), U("画面サイズ："), 712, 240, 64, 12);
    m_lblScrSize = MakeLabel(this, QStringLiteral("lblScrSize"), QString(), 760, 256, 50, 12);

    m_btnSetting = Place(new QPushButton(U("設定"), this), QStringLiteral("btnSetting"), 712, 280, 41, 25);
    m_btnSetting->setToolTip(U("設定を実行します"));
    // As the default button, Apply is pressed by Return anywhere in the dialog that does not take
    // the key itself.
    m_btnSetting->setDefault(true);
    connect(m_btnSetting, &QPushButton::clicked, this, &TForm1::btnSettingClick);
    m_btnVersion = Place(new QPushButton(U("バージョン情報"), this), QStringLiteral("btnVersion"), 760, 280, 89, 25);
    m_btnVersion->setToolTip(U("バージョン情報を表示します"));
    connect(m_btnVersion, &QPushButton::clicked, this, &TForm1::btnVersionClick);

    m_statusBar = Place(new QStatusBar(this), QStringLiteral("StatusBar"), 0, 312, 857, 19);
    m_statusBar->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(m_statusBar);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    // Stretch 1 lets the panel fill the whole status bar.
    m_statusBar->addWidget(m_statusPanel, 1);

    // One style object serves every button. It is parented to the dialog so that it is deleted
    // with it, because setStyle does not take ownership. findChildren also reaches the check boxes
    // and radios inside the group boxes.
    auto* compact = new CompactButtonStyle;
    compact->setParent(this);
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        box->setStyle(compact);
    }
    for (QRadioButton* radio : findChildren<QRadioButton*>()) {
        radio->setStyle(compact);
    }
}

void TForm1::setTabOrders() {
    QList<QWidget*> order;
    for (int n = 1; n <= kSlotCount; ++n) {
        // Within a row, focus goes to both size edits before the Scr button, which is not the
        // order in kRowPrefixes.
        for (const char* prefix : {"chkPict", "edtFName", "btnReference", "edtSizeX", "edtSizeY", "btnScrSize",
                                   "cmbPosition", "cmbEffect"}) {
            order << control<QWidget>(U(prefix), n);
        }
    }
    for (int n = 1; n <= kSlotCount; ++n) {
        order << control<QWidget>(QStringLiteral("rdoPict"), n);
    }
    order << m_chkNotUseTaskbar << m_chkReset << m_edtResetSecond << m_btnSetting << m_btnVersion;
    // Each widget is chained to the next one, so the order goes through every row, then all
    // radios, then the options and the buttons.
    for (int i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

// Only std::exception is caught. The return value is true when the body ran to its end, so a
// caller such as FormClose can tell whether to go on.
bool TForm1::guarded(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        const QString text = QString::fromStdString(error.what());
        if (m_hooks.showError) {
            m_hooks.showError(text);
        } else {
            QMessageBox::critical(this, QStringLiteral("Lumivane"), text);
        }
        return false;
    }
}

void TForm1::setStatus(const QString& text) {
    m_statusPanel->setText(text);
}

QString TForm1::statusText() const {
    return m_statusPanel->text();
}

void TForm1::FormCreate() {
    guarded([this] {
        // The data folder is made when missing; a failure shows later, when Apply copies into it.
        const std::string dataFolder = m_executableFolder + "data" + PathRules::Native().separator();
        if (!DirectoryExists(dataFolder)) {
            CreateFolder(dataFolder);
        }
        const Size screen = screenSize();
        m_lblScrSize->setText(
            QString::fromStdString(MakeItAString(screen.width) + "×" + MakeItAString(screen.height) + "pixel"));
        m_lblScrSize->adjustSize();
        m_imgTime->drawStartRectangle();
        // This normalises the band state and paints it before loading, so the bar shows something
        // even if loading fails.
        redrawTime();
        setStatus(U("前回設定読み込み中..."));
        LoadListener listener(*this);
        try {
            LoadSettings(m_iniTavo, m_settings, &listener);
        } catch (...) {
            // The window opens with what was read before the error.
            showLoadedSettings();
            // Rethrowing lets guarded show the error; the status is then left at the loading
            // message.
            throw;
        }
        showLoadedSettings();
        setStatus(U("起動完了"));
    });
}

void TForm1::showLoadedSettings() {
    for (int n = 1; n <= kSlotCount; ++n) {
        const ImageSlot& slot = m_settings.slots[n - 1];
        auto* box = control<QCheckBox>(QStringLiteral("chkPict"), n);
        {
            const QSignalBlocker blocker(box);
            // Blocked so that chkPictClick does not call SwitchSlot and change the band state that
            // was just loaded.
            box->setChecked(slot.enabled);
        }
        switchRowControls(n, slot.enabled);
        control<QLineEdit>(QStringLiteral("edtFName"), n)->setText(QString::fromStdString(slot.fileName));
        control<QLineEdit>(QStringLiteral("edtSizeX"), n)->setText(QString::fromStdString(slot.sizeX));
        control<QLineEdit>(QStringLiteral("edtSizeY"), n)->setText(QString::fromStdString(slot.sizeY));
        // An index outside the list leaves it without a selection.
        auto* position = control<QComboBox>(QStringLiteral("cmbPosition"), n);
        // Any stored value outside 0 to count()-1, such as -1 or count() itself, clears the
        // selection.
        position->setCurrentIndex(slot.position >= 0 && slot.position < position->count() ? slot.position : -1);
        auto* effect = control<QComboBox>(QStringLiteral("cmbEffect"), n);
        effect->setCurrentIndex(slot.effect >= 0 && slot.effect < effect->count() ? slot.effect : -1);
    }
    // selectedRadio is 1-based. Outside 1 to 5 it is ignored, and the radio of the last enabled
    // row stays checked, because switchRowControls checked it above.
    if (m_settings.selectedRadio >= 1 && m_settings.selectedRadio <= kSlotCount) {
        control<QRadioButton>(QStringLiteral("rdoPict"), m_settings.selectedRadio)->setChecked(true);
    }
    m_pnlBGround->setColor(ToQColor(m_settings.backgroundColor));
    m_imgTime->paintBands();
}

WallpaperSettings TForm1::currentSettings() const {
    // Starting from a copy of m_settings keeps the band fields, which no control holds; only the
    // control fields below are overwritten.
    WallpaperSettings settings = m_settings;
    for (int n = 1; n <= kSlotCount; ++n) {
        ImageSlot& slot = settings.slots[n - 1];
        slot.enabled = control<QCheckBox>(QStringLiteral("chkPict"), n)->isChecked();
        slot.fileName = control<QLineEdit>(QStringLiteral("edtFName"), n)->text().toStdString();
        slot.sizeX = control<QLineEdit>(QStringLiteral("edtSizeX"), n)->text().toStdString();
        slot.sizeY = control<QLineEdit>(QStringLiteral("edtSizeY"), n)->text().toStdString();
        slot.position = control<QComboBox>(QStringLiteral("cmbPosition"), n)->currentIndex();
        slot.effect = control<QComboBox>(QStringLiteral("cmbEffect"), n)->currentIndex();
        // When no radio is checked, selectedRadio keeps the value from m_settings.
        if (control<QRadioButton>(QStringLiteral("rdoPict"), n)->isChecked()) {
            settings.selectedRadio = n;
        }
    }
    settings.backgroundColor = FromQColor(m_pnlBGround->color());
    settings.notUseTaskbar = m_chkNotUseTaskbar->isChecked();
    settings.resetEnabled = m_chkReset->isChecked();
    settings.resetSeconds = m_edtResetSecond->text().toStdString();
    return settings;
}

void TForm1::redrawTime() {
    m_imgTime->redrawTime();
}

// Disabling a row does not uncheck its radio; checking a row moves the selection to that row's
// radio.
void TForm1::switchRowControls(int slot, bool checked) {
    for (const char* prefix : kRowPrefixes) {
        control<QWidget>(U(prefix), slot)->setEnabled(checked);
    }
    if (checked) {
        control<QRadioButton>(QStringLiteral("rdoPict"), slot)->setChecked(true);
    }
}

void TForm1::chkPictClick() {
    // One handler serves all five boxes, so the row is found from the sender's name.
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (box == nullptr) {
        return;
    }
    guarded([&] {
        // "chkPict" has 7 characters, so index 7 is the slot digit: "chkPict3" gives 3. This only
        // works for single-digit slots.
        const int slot = box->objectName().at(7).digitValue();
        const bool checked = box->isChecked();
        // The model is updated before the controls and the bar, so paintBands draws the new band
        // layout.
        SwitchSlot(m_settings, slot, checked);
        switchRowControls(slot, checked);
        m_imgTime->paintBands();
    });
}

void TForm1::btnReferenceClick() {
    const QObject* button = sender();
    if (button == nullptr) {
        return;
    }
    const QString filter = OpenFileFilter();
    // The dialog opens on the first entry, the one with every supported type.
    QString selectedFilter = filter.section(QStringLiteral(";;"), 0, 0);
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), filter, &selectedFilter);
    if (path.isEmpty()) {
        return;
    }
    // "btnReference" has 12 characters, so index 12 is the slot digit.
    const int slot = button->objectName().at(12).digitValue();
    control<QLineEdit>(QStringLiteral("edtFName"), slot)->setText(path);
}

// With the option set, the work area's right and bottom edges are returned as the size. For an
// area that starts at 0,0 these equal its width and height, e.g. right 1920 and bottom 1040 give
// 1920x1040.
QSize TForm1::scrSize() {
    const Rect area = workArea();
    if (m_chkNotUseTaskbar->isChecked()) {
        return QSize(area.right, area.bottom);
    }
    const Size screen = screenSize();
    return QSize(screen.width, screen.height);
}

void TForm1::btnScrSizeClick() {
    const QObject* button = sender();
    if (button == nullptr) {
        return;
    }
    const QSize size = scrSize();
    // "btnScrSize" has 10 characters, so index 10 is the slot digit.
    const int slot = button->objectName().at(10).digitValue();
    control<QLineEdit>(QStringLiteral("edtSizeX"), slot)->setText(QString::fromStdString(MakeItAString(size.width())));
    control<QLineEdit>(QStringLiteral("edtSizeY"), slot)->setText(QString::fromStdString(MakeItAString(size.height())));
}

// Keeps the label in step with the size the Scr buttons would fill in.
void TForm1::chkNotUseTaskbarClick() {
    const QSize size = scrSize();
    m_lblScrSize->setText(
        QString::fromStdString(MakeItAString(size.width()) + "×" + MakeItAString(size.height()) + "pixel"));
    m_lblScrSize->adjustSize();
}

void TForm1::chkResetClick() {
    m_edtResetSecond->setEnabled(m_chkReset->isChecked());
}

void TForm1::pnlBGroundClick() {
    // The dialog opens on the last colour picked here, which starts as black, not on the panel's
    // current colour; Cancel returns an invalid colour and nothing changes.
    const QColor chosen = QColorDialog::getColor(m_lastChosenColor, this);
    if (!chosen.isValid()) {
        return;
    }
    m_lastChosenColor = chosen;
    m_pnlBGround->setColor(chosen);
}

void TForm1::btnVersionClick() {
    QMessageBox::information(this, U("バージョン情報"), QStringLiteral("Lumivane v.1.02"));
}

void TForm1::btnSettingClick() {
    // Long copies let events through (the progress dialog); the window must not close under the build.
    const QScopedValueRollback<bool> building(m_building, true);
    guarded([this] {
        const WallpaperSettings settings = currentSettings();
        const BuildContext context{&PathRules::Native(), m_executableFolder};
        // The build calls back through the BuildHost overrides below while it runs.
        BuildWallpaper(settings, context, m_iniTavoPict, *this);
    });
    // Closes a progress dialog that a build left open, for example when it ended with an exception
    // during a copy.
    m_copyProgress.reset();
}

bool TForm1::FormClose() {
    // Saves what the controls show now, not only the state loaded at start.
    return guarded([this] { SaveSettings(m_iniTavo, currentSettings()); });
}

// Installed on the two size edits of every row and on the reset-seconds edit; returning true
// swallows the key.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys the dialog itself handles (focus moves, the default button) are no typed characters.
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return false;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty()) {
        // Keys without text, such as arrows and Home, pass through to the edit.
        return false;
    }
    // Only a single backspace character or a digit from 0 to 9 gets through: "5" passes and "a" is
    // dropped.
    const bool passes = text.size() == 1 && (text.at(0) == QChar(8) || (text.at(0) >= u'0' && text.at(0) <= u'9'));
    return !passes;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing is refused while a build runs, because the progress dialog can deliver the close in
    // the middle of it.
    if (m_building) {
        event->ignore();
        return;
    }
    // If saving fails, the error has been shown and the window stays open.
    if (FormClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::showEvent(QShowEvent* event) {
    // Centred once, on the primary screen's full geometry; later shows keep whatever position the
    // window has.
    if (!m_centred) {
        m_centred = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->geometry().center() - rect().center());
        }
    }
    QDialog::showEvent(event);
}

// QDialog calls reject on Escape, so leaving this empty keeps the window open.
void TForm1::reject() {
    // Escape does not close the window: it closes through the close box, which saves the settings.
}

Rect TForm1::workArea() {
    if (m_hooks.workArea) {
        return m_hooks.workArea();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    const QRect area = screen->availableGeometry();
    // Right and bottom are x plus width and y plus height, so they are exclusive: x 0 and width
    // 1920 give right 1920, where QRect::right() would give 1919.
    return Rect{area.x(), area.y(), area.x() + area.width(), area.y() + area.height()};
}

Size TForm1::screenSize() {
    if (m_hooks.screenSize) {
        return m_hooks.screenSize();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    return Size{screen->geometry().width(), screen->geometry().height()};
}

void TForm1::setStatusText(const std::string& text, bool showAtOnce) {
    setStatus(QString::fromStdString(text));
    if (showAtOnce) {
        // The build keeps the event loop waiting; paint the status bar now.
        m_statusPanel->repaint();
    }
}

void TForm1::beep() {
    QApplication::beep();
}

void TForm1::setApplyEnabled(bool enabled) {
    m_btnSetting->setEnabled(enabled);
}

void TForm1::setWallPaper(const std::string& path) {
    if (m_hooks.setWallPaper) {
        m_hooks.setWallPaper(path);
    } else {
        SetWallPaper(path);
    }
}

bool TForm1::copyProgress(uint64_t done, uint64_t total) {
    // Copies below 4 MiB get no dialog and always continue.
    if (total < kProgressThreshold) {
        return true;
    }
    if (!m_copyProgress) {
        m_copyProgress =
            std::make_unique<QProgressDialog>(U("ファイルをコピーしています..."), U("キャンセル"), 0, 1000, this);
        m_copyProgress->setWindowTitle(QStringLiteral("Lumivane"));
        m_copyProgress->setWindowModality(Qt::WindowModal);
        m_copyProgress->setMinimumDuration(500);
        // With autoReset off, the dialog stays when it reaches its maximum; it is destroyed here
        // instead.
        m_copyProgress->setAutoReset(false);
    }
    // setValue on a modal progress dialog processes events, so the dialog paints and can be cancelled.
    m_copyProgress->setValue(static_cast<int>(done * 1000 / total));
    const bool goOn = !m_copyProgress->wasCanceled();
    // The dialog is dropped when the copy finishes or is cancelled; returning false tells the
    // build to stop.
    if (done >= total || !goOn) {
        m_copyProgress.reset();
    }
    return goOn;
}

void TForm1::reportCopyError(const std::string& message) {
    const QString text = QString::fromStdString(message);
    if (m_hooks.showWarning) {
        m_hooks.showWarning(text);
    } else {
        QMessageBox::warning(this, QStringLiteral("Lumivane"), text);
    }
}

} // namespace lumivane
