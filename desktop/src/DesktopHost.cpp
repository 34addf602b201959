#include "DesktopHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWindow>

#include <sys/stat.h>

#include <utility>

Q_LOGGING_CATEGORY(lcHost, "lumivane.desktop", QtInfoMsg)
// The page's console goes to the log only when debug output of this category is switched on, e.g.
// QT_LOGGING_RULES="lumivane.desktop.page.debug=true".
Q_LOGGING_CATEGORY(lcPage, "lumivane.desktop.page", QtInfoMsg)

namespace lumivane {

namespace {

// The value Qt's X11 backend reads from this window property to set _NET_WM_WINDOW_TYPE_DESKTOP.
constexpr int kXcbDesktopWindowType = 2;

class HostPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        qCDebug(lcPage).noquote() << level << source + ":" + QString::number(line) << message;
    }
};

// Makes Ruffle (the self-hosted Flash player) replace every Flash <object>/<embed> of the page.
// The script runs at document creation, before the page's own scripts; the player's own script is
// added as soon as the document element exists, and its polyfill then also catches the elements that
// the page writes with document.write.
QString RuffleLoader(const QString& rufflePath) {
    QUrl ruffle = QUrl::fromLocalFile(rufflePath);
    QUrl folder = QUrl::fromLocalFile(QFileInfo(rufflePath).absolutePath() + "/");
    return QStringLiteral(R"JS((function () {
    if (window.RufflePlayer && window.RufflePlayer.lumivane) { return; }
    window.RufflePlayer = window.RufflePlayer || {};
    window.RufflePlayer.lumivane = true;
    window.RufflePlayer.config = {
        publicPath: %1,
        polyfills: true,
        autoplay: "on",
        splashScreen: false,
        unmuteOverlay: "hidden",
        warnOnUnsupportedContent: false,
        contextMenu: "off",
        showSwfDownload: false,
        openUrlMode: "deny",
        letterbox: "off",
        logLevel: "error"
    };
    function addPlayer() {
        var script = document.createElement("script");
        script.src = %2;
        document.documentElement.appendChild(script);
    }
    if (document.documentElement) {
        addPlayer();
    } else {
        new MutationObserver(function (changes, observer) {
            if (document.documentElement) {
                observer.disconnect();
                addPlayer();
            }
        }).observe(document, {childList: true});
    }
})();)JS")
        .arg(QString("\"%1\"").arg(folder.toString(QUrl::FullyEncoded)),
             QString("\"%1\"").arg(ruffle.toString(QUrl::FullyEncoded)));
}

} // namespace

DesktopHost::DesktopHost(QString settingPath, const QString& rufflePath) : m_settingPath(std::move(settingPath)) {
    setPage(new HostPage(this));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setWindowTitle(QStringLiteral("Lumivane desktop"));

    QWebEngineSettings* settings = page()->settings();
    // The page is a local file and reaches only local files; no remote content.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // The page's table is exactly the screen's size, but its body keeps the right and bottom margins.
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

    if (!rufflePath.isEmpty()) {
        QWebEngineScript loader;
        loader.setName(QStringLiteral("lumivane-ruffle"));
        loader.setInjectionPoint(QWebEngineScript::DocumentCreation);
        loader.setWorldId(QWebEngineScript::MainWorld);
        loader.setRunsOnSubFrames(true);
        loader.setSourceCode(RuffleLoader(rufflePath));
        page()->scripts().insert(loader);
    } else {
        qCWarning(lcHost) << "Ruffle was not found; Flash movies will not play";
    }

    connect(page(), &QWebEnginePage::loadStarted, this, [this] { m_hours.pageLoading(); });
    connect(page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (m_page.isEmpty()) {
            return;
        }
        if (!ok) {
            qCWarning(lcHost).noquote() << "the page could not be loaded:" << m_page.toLocalFile();
        }
        if (!isVisible()) {
            show();
            lower();
        }
    });

    followScreen(QGuiApplication::primaryScreen());
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &DesktopHost::followScreen);

    // Replacing the setting renames a new file over it, so the folder is watched, not the file.
    m_settle.setSingleShot(true);
    m_settle.setInterval(50);
    connect(&m_settle, &QTimer::timeout, this, &DesktopHost::checkSetting);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });

    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &DesktopHost::tick);
}

QString DesktopHost::FindRuffle() {
    QStringList candidates{QCoreApplication::applicationDirPath() + "/" LUMIVANE_RUFFLE_INSTALLED "/ruffle.js",
                           QStringLiteral(LUMIVANE_RUFFLE_SOURCE "/ruffle.js")};
    for (const QString& candidate : candidates) {
        QFileInfo info(candidate);
        if (info.isFile()) {
            return info.canonicalFilePath();
        }
    }
    return {};
}

void DesktopHost::start() {
    QString folder = QFileInfo(m_settingPath).absolutePath();
    QDir().mkpath(folder);
    if (!m_watcher.addPath(folder)) {
        qCWarning(lcHost).noquote() << "cannot watch" << folder << "- changes of the setting are not followed";
    }
    m_clock.start();
    checkSetting();
}

bool DesktopHost::event(QEvent* event) {
    if (event->type() == QEvent::WinIdChange) {
        applyDesktopWindowType();
    }
    return QWebEngineView::event(event);
}

void DesktopHost::applyDesktopWindowType() {
    QWindow* window = windowHandle();
    if (!window) {
        return;
    }
    // The X11 backend reads the window type property only while it applies new window flags, so the
    // flags must change here; QWidget::setWindowFlags would re-create the native window instead, and
    // the new one stays black.
    window->setProperty("_q_xcb_wm_window_type", kXcbDesktopWindowType);
    Qt::WindowFlags flags = window->flags() | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (window->flags() == flags) {
        window->setFlags(flags & ~Qt::WindowDoesNotAcceptFocus);
    }
    window->setFlags(flags);
}

void DesktopHost::followScreen(QScreen* screen) {
    if (!screen) {
        return;
    }
    setGeometry(screen->geometry());
    connect(screen, &QScreen::geometryChanged, this, [this, screen](const QRect& geometry) {
        if (screen == QGuiApplication::primaryScreen()) {
            setGeometry(geometry);
        }
    });
}

void DesktopHost::checkSetting() {
    QByteArray name = QFile::encodeName(m_settingPath);
    struct stat info {};
    FileIdentity identity;
    if (stat(name.constData(), &info) == 0) {
        identity = {true, info.st_ino, static_cast<long long>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                    static_cast<long long>(info.st_size)};
    }
    if (m_settingRead && identity == m_settingIdentity) {
        return;
    }
    m_settingRead = true;
    m_settingIdentity = identity;
    QByteArray bytes;
    if (identity.exists) {
        QFile file(m_settingPath);
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
        }
    }
    applySetting(QFile::decodeName(bytes));
}

void DesktopHost::applySetting(const QString& pagePath) {
    if (pagePath.isEmpty()) {
        qCInfo(lcHost) << "desktop background cleared";
        m_page.clear();
        hide();
        // Stops the page's scripts and any movie while nothing is shown.
        load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    m_page = QUrl::fromLocalFile(QFileInfo(pagePath).absoluteFilePath());
    qCInfo(lcHost).noquote() << "showing" << m_page.toLocalFile();
    m_hours.pageLoading();
    load(m_page);
}

void DesktopHost::tick() {
    HourWatch::Reload reload = m_hours.reloadDue();
    if (reload == HourWatch::Reload::None || m_page.isEmpty()) {
        return;
    }
    qCInfo(lcHost) << (reload == HourWatch::Reload::NewHour ? "new hour" : "clock jumped") << "- reloading the page";
    m_hours.pageLoading();
    load(m_page);
}

} // namespace lumivane
