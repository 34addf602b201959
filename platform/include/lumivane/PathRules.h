#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumivane {

// The text and path rules of one platform, as a value, so that the Windows behaviour can be tested
// anywhere. Texts are byte strings in the platform's ANSI code page.
//   Windows: separators "\" and ":", Shift-JIS (lead bytes 0x81-0x9F and 0xE0-0xFC are never split
//            from their second byte).
//   POSIX:   separator "/", UTF-8.
class PathRules {
public:
    enum class Kind { Windows, Posix };

    static const PathRules& Windows();
    static const PathRules& Posix();
    static const PathRules& Native(); // the rules of the platform the program runs on

    Kind kind() const { return m_kind; }
    bool isWindows() const { return m_kind == Kind::Windows; }

    // The separator this platform puts between folder names ("\" or "/").
    char separator() const { return m_kind == Kind::Windows ? '\\' : '/'; }

    // True when byte b starts a double-byte character under these rules.
    bool isLeadByte(unsigned char b) const;

    // Index of the last separator byte of path (character-wise, so the second byte of a double-byte
    // character never counts), or npos.
    std::size_t lastSeparator(std::string_view path) const;

    // Everything after the last separator; the whole path when it has none.
    std::string fileNamePart(std::string_view path) const;
    // Everything up to and including the last separator; empty when it has none.
    std::string folderPart(std::string_view path) const;
    // From the last "." that comes after the last separator, to the end; empty when there is none.
    std::string extension(std::string_view path) const;

private:
    explicit PathRules(Kind kind) : m_kind(kind) {}
    Kind m_kind;
};

// The full path of the running executable, and its folder with the trailing separator.
std::string ExecutablePath();
std::string ExecutableFolder();

// The folder that holds the program's own files (settings, copied-file list, data folder), with the
// trailing separator: the executable's folder when it can be written to, as for a copy unpacked or
// built in the user's own folder; otherwise, for a system-wide install, the per-user folder
// ${XDG_DATA_HOME:-$HOME/.local/share}/lumivane/, created when missing.
std::string ProgramFolder();

} // namespace lumivane
