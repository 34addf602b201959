/*
 * Reads and writes single values in an INI-style text file. Each call reads the whole file, splits
 * it into Line records of byte offsets into the text, and finds the section and key by
 * case-insensitive ASCII comparison; a write edits the text at those offsets and writes it back
 * atomically. The first matching section and key are used. Lines without a leading '[' or an '='
 * carry through a write untouched.
 */
#include "lumivane/IniAccess.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "lumivane/Error.h"
#include "lumivane/FileSystem.h"

namespace lumivane {

namespace {

// Values read are cut to this many bytes.
constexpr std::size_t kMaxValueBytes = 2047;
constexpr const char* kWriteFailed = "%s に書き込めません";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs count as blanks; SplitLines has already removed the line ends.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Section and key names are matched without regard to case, as the Windows profile functions match them.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// One line of the file as byte offsets: [begin, contentEnd) is its text, [contentEnd, end) its line end.
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
    bool isSection = false;
    std::string_view name;  // the section name, or the key
    std::size_t equals = 0; // offset of '=' on a key line
    bool isKey = false;
};

// Offsets instead of copies let writeString change one line and keep every other byte, including
// each line's own line end, as read. Example: "[a]\r\nk=v" gives a section line with content [0,3)
// and end 5, then a key line [5,8) with end 8 and equals 6.
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        const std::size_t newline = text.find('\n', pos);
        line.end = newline == std::string::npos ? text.size() : newline + 1;
        line.contentEnd = newline == std::string::npos ? text.size() : newline;
        if (line.contentEnd > line.begin && text[line.contentEnd - 1] == '\r') {
            --line.contentEnd;
        }
        std::string_view content(text.data() + line.begin, line.contentEnd - line.begin);
        std::string_view trimmed = Trim(content);
        // A section line needs only a leading '['; without ']' the name runs to the end of the
        // line.
        if (!trimmed.empty() && trimmed.front() == '[') {
            trimmed.remove_prefix(1);
            const std::size_t close = trimmed.find(']');
            line.isSection = true;
            line.name = Trim(trimmed.substr(0, close));
        } else if (const std::size_t eq = content.find('='); eq != std::string_view::npos) {
            line.isKey = true;
            line.equals = line.begin + eq;
            line.name = Trim(content.substr(0, eq));
        }
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

// The first section of that name wins; later sections of the same name are never searched.
std::optional<std::size_t> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].isSection && SameName(lines[i].name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

std::string IniAccess::readString(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const {
    std::string text;
    // An empty path or any read failure, including a missing file, gives the default.
    if (m_path.empty() || !ReadWholeFile(m_path, text)) {
        return defaultValue;
    }
    const std::vector<Line> lines = SplitLines(text);
    const auto start = FindSection(lines, section);
    if (!start) {
        return defaultValue;
    }
    // The search stops at the next section line, so only keys inside this section match, and the
    // first match wins.
    for (std::size_t i = *start + 1; i < lines.size() && !lines[i].isSection; ++i) {
        const Line& line = lines[i];
        if (!line.isKey || !SameName(line.name, key)) {
            continue;
        }
        std::string_view value =
            Trim(std::string_view(text.data() + line.equals + 1, line.contentEnd - line.equals - 1));
        // A value enclosed in one matching pair of double or single quotes loses them; mismatched
        // quotes stay.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value.substr(0, kMaxValueBytes));
    }
    return defaultValue;
}

void IniAccess::writeString(const std::string& section, const std::string& key, const std::string& value) {
    std::string text;
    // A missing file (ENOENT) counts as empty text, so the first write creates it; other read
    // failures throw.
    if (m_path.empty() || (!ReadWholeFile(m_path, text) && errno != ENOENT)) {
        throw Error(FormatText(kWriteFailed, m_path));
    }
    const std::vector<Line> lines = SplitLines(text);
    const std::string entry = key + "=" + value;

    auto insertLineAfter = [&](const Line& line) {
        // A last line without its line end gets one before the new line.
        const std::string prefix = line.end == line.contentEnd ? "\r\n" : "";
        text.insert(line.end, prefix + entry + "\r\n");
    };

    if (const auto start = FindSection(lines, section)) {
        // lastKey starts at the section line, so a section without keys gets the new entry right
        // under its header; otherwise it goes after the section's last key, ahead of any trailing
        // blank or comment lines.
        std::size_t lastKey = *start;
        bool replaced = false;
        for (std::size_t i = *start + 1; i < lines.size() && !lines[i].isSection; ++i) {
            const Line& line = lines[i];
            if (!line.isKey) {
                continue;
            }
            if (SameName(line.name, key)) {
                // The line keeps its own spelling of the key and its line end; only the value changes.
                text.replace(line.equals + 1, line.contentEnd - line.equals - 1, value);
                replaced = true;
                break;
            }
            lastKey = i;
        }
        if (!replaced) {
            insertLineAfter(lines[lastKey]);
        }
    } else {
        // A new section goes at the end of the file, after a line end is added to text that lacks
        // one; new lines use CRLF.
        if (!text.empty() && text.back() != '\n') {
            text += "\r\n";
        }
        text += "[" + section + "]\r\n" + entry + "\r\n";
    }

    // The text replaces the file in one rename, so a failed write leaves the old file as it was.
    if (!WriteFileAtomically(m_path, text)) {
        throw Error(FormatText(kWriteFailed, m_path));
    }
}

} // namespace lumivane
