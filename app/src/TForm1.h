#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QColor>
#include <QDialog>

#include "lumivane/BuildWallpaper.h"
#include "lumivane/Geometry.h"
#include "lumivane/IniTavo.h"
#include "lumivane/WallpaperSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace lumivane {

class Panel;
class TimeBandBar;

// What the window asks of its surroundings. Every member left empty uses the real thing: the
// primary screen, message boxes, the desktop-background backend.
struct TForm1Hooks {
    std::function<Size()> screenSize;
    std::function<Rect()> workArea; // right and bottom exclusive
    // Shows an error that escaped a handler (the default is an error message box titled "Lumivane").
    std::function<void(const QString& text)> showError;
    // Shows a copy that could not be made (the default is a warning box).
    std::function<void(const QString& text)> showWarning;
    std::function<void(const std::string& path)> setWallPaper;
};

// The main window: five slot rows, the time band bar, the options, the background colour, Apply and
// the version box. The controls hold the slot fields and options; the band state is held beside them.
// The settings are loaded when the window is created and saved when it is closed.
class TForm1 : public QDialog, private BuildHost {
    Q_OBJECT
public:
    // executableFolder: the program's folder with its trailing separator; the settings file, the
    // copied-file list and the data folder are found there.
    explicit TForm1(std::string executableFolder = DefaultExecutableFolder(), TForm1Hooks hooks = {},
                    QWidget* parent = nullptr);
    ~TForm1() override;

    static std::string DefaultExecutableFolder();

    // The settings as the window shows them now: the controls plus the band state.
    WallpaperSettings currentSettings() const;
    // The band state (boundaries, enabled count, band records) held beside the controls.
    WallpaperSettings& bandState() { return m_settings; }
    TimeBandBar* timeBar() const { return m_imgTime; }
    QString statusText() const;

    void redrawTime();
    // Saves the settings; false (after showing the error) when they could not be written.
    bool FormClose();

public Q_SLOTS:
    void chkPictClick();
    void btnReferenceClick();
    void btnScrSizeClick();
    void chkNotUseTaskbarClick();
    void chkResetClick();
    void pnlBGroundClick();
    void btnVersionClick();
    void btnSettingClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    class LoadListener;

    void createControls();
    void setTabOrders();
    void FormCreate();
    void switchRowControls(int slot, bool checked);
    void showLoadedSettings();
    QSize scrSize();
    void setStatus(const QString& text);
    // Runs a handler; an error that escapes it is shown and the program carries on.
    bool guarded(const std::function<void()>& body);

    template <typename T> T* control(const QString& prefix, int slot) const;

    // BuildHost
    Rect workArea() override;
    Size screenSize() override;
    void setStatusText(const std::string& text, bool showAtOnce) override;
    void beep() override;
    void setApplyEnabled(bool enabled) override;
    void setWallPaper(const std::string& path) override;
    bool copyProgress(uint64_t done, uint64_t total) override;
    void reportCopyError(const std::string& message) override;

    std::string m_executableFolder;
    TForm1Hooks m_hooks;
    TIniTavo m_iniTavo;
    TIniTavo m_iniTavoPict;
    WallpaperSettings m_settings;
    QColor m_lastChosenColor = Qt::black;
    bool m_centred = false;
    bool m_building = false;

    TimeBandBar* m_imgTime = nullptr;
    Panel* m_pnlBGround = nullptr;
    QLabel* m_lblScrSize = nullptr;
    QLabel* m_statusPanel = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QCheckBox* m_chkNotUseTaskbar = nullptr;
    QCheckBox* m_chkReset = nullptr;
    QLineEdit* m_edtResetSecond = nullptr;
    QPushButton* m_btnSetting = nullptr;
    QPushButton* m_btnVersion = nullptr;
    std::unique_ptr<QProgressDialog> m_copyProgress;
};

// The open-file dialog's filter in Qt's form: the same descriptions and patterns, the first entry
// being every supported type.
QString OpenFileFilter();

// The window font: "ＭＳ Ｐゴシック" where installed, IPAPGothic otherwise, 12 pixels high.
QFont WindowFont();

} // namespace lumivane
