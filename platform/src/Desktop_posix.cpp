#include "lumivane/Desktop.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "lumivane/Error.h"
#include "lumivane/FileSystem.h"
#include "lumivane/PathRules.h"

namespace lumivane {

namespace {

constexpr const char* kCreateError = "ファイル %s を作成できません";
constexpr const char* kHostName = "lumivane-desktop";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string UserConfigFolder() {
    // An XDG base folder that is empty or relative is ignored, as the XDG rules ask.
    std::string config = Environment("XDG_CONFIG_HOME");
    if (!config.empty() && config.front() == '/') {
        return config;
    }
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
            home = entry->pw_dir;
        }
    }
    return home + "/.config";
}

// Creates path and its missing parents; true when the folder exists afterwards.
bool CreateFolders(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            std::string part = path.substr(0, at);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The host watches the setting's folder: the file is replaced atomically, so it sees either the old
// or the new content, never a torn file.
void ReplaceFile(const std::string& path, std::string_view bytes) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || !CreateFolders(path.substr(0, slash)) || !WriteFileAtomically(path, bytes)) {
        throw Error(FormatText(kCreateError, path));
    }
}

// One argument of an Exec line, quoted when it holds a reserved character, then escaped for a
// desktop entry's string value.
std::string ExecArgument(const std::string& argument) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    if (argument.find_first_of(reserved) == std::string::npos) {
        quoted = argument;
    } else {
        quoted = "\"";
        for (char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
        quoted += '"';
    }
    std::string value;
    for (char c : quoted) {
        if (c == '%') {
            value += "%%";
        } else if (c == '\\') {
            value += "\\\\";
        } else if (c == '\n') {
            value += "\\n";
        } else {
            value += c;
        }
    }
    return value;
}

} // namespace

std::string DesktopAutostartEntry(const std::string& host) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Lumivane desktop background\n"
           "Comment=Shows the Lumivane wallpaper page as the desktop background\n"
           "Exec=" +
           ExecArgument(host) +
           "\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

namespace {

// Starts program in its own session with stdio on /dev/null. The intermediate child exits at once
// and is reaped here, so the host is adopted by init and never becomes our zombie.
void StartDetached(const std::string& program) {
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    pid_t child = fork();
    if (child < 0) {
        return;
    }
    if (child == 0) {
        setsid();
        pid_t grandchild = fork();
        if (grandchild != 0) {
            _exit(grandchild < 0 ? 1 : 0);
        }
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // Descriptors the caller left open without close-on-exec must not live on in the host.
        for (int fd = 3, limit = static_cast<int>(sysconf(_SC_OPEN_MAX)); fd < limit && fd < 65536; ++fd) {
            close(fd);
        }
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig) {
            sigaction(sig, &defaults, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

int OpenLockFile(const std::string& display, int flags) {
    return open(DesktopHostLockPath(display).c_str(), flags | O_CLOEXEC, 0644);
}

} // namespace

std::string LumivaneConfigFolder() {
    return UserConfigFolder() + "/lumivane";
}

std::string DesktopSettingPath() {
    return LumivaneConfigFolder() + "/desktop-background";
}

std::string DesktopAutostartPath() {
    return UserConfigFolder() + "/autostart/" + kHostName + ".desktop";
}

std::string CurrentDisplayName() {
    std::string display = Environment("DISPLAY");
    return display.empty() ? Environment("WAYLAND_DISPLAY") : display;
}

std::string DesktopHostLockPath(const std::string& display) {
    // A display name may hold "/" (a Wayland socket path) or other bytes a file name should not.
    std::string key;
    for (char c : display) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == ':';
        key += plain ? c : '_';
    }
    return LumivaneConfigFolder() + "/desktop-host-" + key + ".lock";
}

int LockDesktopHost(const std::string& display) {
    if (!CreateFolders(LumivaneConfigFolder())) {
        throw Error(FormatText(kCreateError, DesktopHostLockPath(display)));
    }
    int fd = OpenLockFile(display, O_RDWR | O_CREAT);
    if (fd < 0) {
        throw Error(FormatText(kCreateError, DesktopHostLockPath(display)));
    }
    // A record lock is released by the kernel when the holder dies, and is not passed on to the
    // helper processes the host starts.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &lock) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool DesktopHostRunning(const std::string& display) {
    int fd = OpenLockFile(display, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    // F_GETLK only asks, so a host starting at this moment never finds the lock taken by us.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    bool held = fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(fd);
    return held;
}

namespace {

// Number of UTF-16 code units the UTF-8 text needs; a malformed byte counts as one unit.
std::size_t Utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        if (i + len > text.size()) {
            len = 1;
        }
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

} // namespace

void SetDesktopBackground(const std::string& requested) {
    // The background setting holds at most 259 UTF-16 units, as on Windows; a longer path does not
    // fit and clears the setting instead.
    constexpr std::size_t kMaxUnits = 259;
    const std::string path = Utf16Length(requested) > kMaxUnits ? std::string() : requested;
    ReplaceFile(DesktopSettingPath(), path);
    if (path.empty()) {
        // A host started at login would only stay hidden; a failure to remove the entry is harmless.
        unlink(DesktopAutostartPath().c_str());
        return;
    }
    std::string host = ExecutableFolder() + kHostName;
    ReplaceFile(DesktopAutostartPath(), DesktopAutostartEntry(host));
    std::string display = CurrentDisplayName();
    if (!display.empty() && access(host.c_str(), X_OK) == 0 && !DesktopHostRunning(display)) {
        StartDetached(host);
    }
}

std::string CurrentDesktopBackground() {
    std::string bytes;
    return ReadWholeFile(DesktopSettingPath(), bytes) ? bytes : std::string();
}

} // namespace lumivane
