#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <QWebEngineView>

#include <sys/types.h>

#include "HourWatch.h"

class QScreen;

namespace lumivane {

// The desktop background window: one frameless web view over the primary screen, on the desktop
// layer below every normal window, never taking focus. It shows the page named by the desktop
// background setting file, follows every change of that file (an empty setting hides the window) and
// reloads the page when a new local hour begins or the clock jumped.
class DesktopHost : public QWebEngineView {
    Q_OBJECT
public:
    // settingPath: the setting file; rufflePath: Ruffle's ruffle.js, or empty when it was not found.
    DesktopHost(QString settingPath, const QString& rufflePath);

    // Reads the setting and shows (or hides) accordingly; called once at start.
    void start();

    // The ruffle.js that the host injects: installed beside the executables, else the source tree's
    // node_modules at build time; empty when neither exists.
    static QString FindRuffle();

protected:
    bool event(QEvent* event) override;

private:
    void applyDesktopWindowType();
    void followScreen(QScreen* screen);
    void checkSetting();
    void applySetting(const QString& pagePath);
    void tick();

    QString m_settingPath;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QTimer m_clock;
    HourWatch m_hours;
    QUrl m_page;
    // What the setting file was when last read: any change of it (a rename over it included) is a
    // new Apply, which rewrote the page, so the page loads again even when the path stays the same.
    struct FileIdentity {
        bool exists = false;
        ino_t inode = 0;
        long long modified = 0;
        long long size = 0;
        bool operator==(const FileIdentity&) const = default;
    } m_settingIdentity;
    bool m_settingRead = false;
};

} // namespace lumivane
