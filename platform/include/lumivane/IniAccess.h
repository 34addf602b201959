#pragma once

#include <string>

namespace lumivane {

// Access to one INI file with the semantics of the Windows private-profile functions:
// sections in square brackets, key=value lines, names matched without regard to case,
// blanks around a value and one pair of enclosing quotes ('' or "") removed on reading,
// values cut to 2047 bytes. Writes keep every other byte of the file, use CR LF line ends
// and replace the file atomically.
class IniAccess {
public:
    explicit IniAccess(std::string path) : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }

    // The key's text, or defaultValue (returned as given) when the file, section or key is missing.
    std::string readString(const std::string& section, const std::string& key, const std::string& defaultValue) const;

    // Creates the file, section and key as needed. Throws lumivane::Error("<path> に書き込めません").
    void writeString(const std::string& section, const std::string& key, const std::string& value);

private:
    std::string m_path;
};

} // namespace lumivane
