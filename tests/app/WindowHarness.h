#pragma once

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TForm1.h"
#include "TempDir.h"

namespace lumivane::test {

// A window over a temporary program folder, with a fixed screen and the message boxes and the
// desktop backend replaced by recorders.
struct WindowHarness {
    TempDir dir;
    Size screen{1024, 768};
    Rect workArea{0, 0, 1024, 738};
    QStringList errors;
    QStringList warnings;
    std::vector<std::string> wallpapers;
    std::unique_ptr<TForm1> form;

    TForm1& open() {
        TForm1Hooks hooks;
        hooks.screenSize = [this] { return screen; };
        hooks.workArea = [this] { return workArea; };
        hooks.showError = [this](const QString& text) { errors << text; };
        hooks.showWarning = [this](const QString& text) { warnings << text; };
        hooks.setWallPaper = [this](const std::string& path) { wallpapers.push_back(path); };
        form = std::make_unique<TForm1>(dir.folder(), hooks);
        return *form;
    }

    template <typename T = QWidget> T* get(const QString& name) const {
        T* widget = form->findChild<T*>(name);
        if (widget == nullptr) {
            ADD_FAILURE() << "no control " << name.toStdString();
        }
        return widget;
    }
};

// Settings file lines joined with CR LF, under the section line.
inline std::string SettingsFile(const std::vector<std::string>& lines) {
    std::string text = "[Lumivane]\r\n";
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

} // namespace lumivane::test
