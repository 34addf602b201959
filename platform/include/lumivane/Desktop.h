#pragma once

#include <string>

namespace lumivane {

// Makes the page at path the desktop background, or clears the setting when path is empty.
// The setting persists after the program exits. Throws lumivane::Error when it cannot be stored.
void SetDesktopBackground(const std::string& path);

// The stored setting (empty when cleared or never set).
std::string CurrentDesktopBackground();

} // namespace lumivane
