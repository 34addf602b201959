#pragma once

#include <string>

namespace lumivane {

// Makes the page at path the desktop background, or clears the setting when path is empty.
// The setting persists after the program exits. Throws lumivane::Error when it cannot be stored.
//
// On Linux the setting is the file DesktopSettingPath(), replaced atomically. Storing a page also
// writes the login autostart entry of the desktop host and, when a display is there and no host runs
// for it, starts lumivane-desktop from the running executable's folder; the host follows the file.
// Clearing the setting removes the autostart entry; a running host hides its window.
void SetDesktopBackground(const std::string& path);

// The stored setting (empty when cleared or never set).
std::string CurrentDesktopBackground();

// The user's configuration folder for Lumivane: ${XDG_CONFIG_HOME:-$HOME/.config}/lumivane
// (no trailing separator).
std::string LumivaneConfigFolder();

// The file that holds the desktop background setting: the page's path, or nothing when cleared.
std::string DesktopSettingPath();

// The XDG autostart entry that starts the desktop host at login.
std::string DesktopAutostartPath();

// The text of the autostart entry that starts the host at hostPath (an absolute path) at login.
std::string DesktopAutostartEntry(const std::string& hostPath);

// The display the desktop host belongs to: $DISPLAY, else $WAYLAND_DISPLAY; empty when neither is set.
std::string CurrentDisplayName();

// The lock file that keeps one desktop host per user and display.
std::string DesktopHostLockPath(const std::string& display);

// Takes the host lock for display and returns its descriptor, held until the process ends (or the
// descriptor is closed); -1 when another process holds it. Throws lumivane::Error when the lock file
// cannot be created.
int LockDesktopHost(const std::string& display);

// True when some process holds the host lock for display. Takes no lock itself.
bool DesktopHostRunning(const std::string& display);

} // namespace lumivane
