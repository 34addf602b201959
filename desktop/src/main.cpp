// lumivane-desktop: shows the Lumivane wallpaper page as the desktop background on Linux.
// One host runs per user and display; it follows the desktop background setting file.

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "DesktopHost.h"
#include "lumivane/Desktop.h"
#include "lumivane/Error.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnQuitSignal(int) {
    char byte = 1;
    ssize_t ignored = write(g_signalPipe[1], &byte, 1);
    (void)ignored;
}

// SIGTERM and SIGINT end the event loop, so the web engine's helper processes are shut down too.
void QuitOnSignals(QApplication& app) {
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("Usage: lumivane-desktop\n"
                        "Shows the page named in %s as the desktop background and follows its changes.\n",
                        lumivane::DesktopSettingPath().c_str());
            return 0;
        }
    }

    std::string display = lumivane::CurrentDisplayName();
    try {
        if (lumivane::LockDesktopHost(display.empty() ? "none" : display) < 0) {
            std::fprintf(stderr, "lumivane-desktop: a desktop host is already running for display %s\n",
                         display.c_str());
            return 1;
        }
    } catch (const lumivane::Error& error) {
        std::fprintf(stderr, "lumivane-desktop: %s\n", error.what());
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumivane-desktop"));
    QApplication::setQuitOnLastWindowClosed(false);
    QuitOnSignals(app);

    lumivane::DesktopHost host(QString::fromStdString(lumivane::DesktopSettingPath()),
                               lumivane::DesktopHost::FindRuffle());
    host.start();
    return app.exec();
}
