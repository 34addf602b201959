/*
 * Starts the application. It stops with exit status 1 and a message on stderr when there is no
 * display server and no explicit Qt platform. Otherwise it sets the application name and icon,
 * shows the main form and runs the event loop until the form closes.
 */
#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

#include "TForm1.h"

namespace {

bool HasDisplay() {
    // A variable counts as set only when it exists and is non-empty, so an exported but empty
    // DISPLAY is treated as absent.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    // A platform chosen explicitly (offscreen, vnc, ...) needs no display server.
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char* argv[]) {
    // Checked before QApplication is constructed, so the check runs before Qt connects to any
    // platform.
    if (!HasDisplay()) {
        std::fputs("lumivane: no display found; set DISPLAY or run under a desktop session\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumivane/lumivane-256.png")));

    lumivane::TForm1 form;
    form.show();
    return app.exec();
}
