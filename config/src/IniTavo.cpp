/*
 * Implements the INI store with path resolution, string fencing and the integer formats of the
 * settings file. A TIniTavo keeps its environment and an IniAccess that resolvePath rebuilds
 * whenever the file name or default folder changes, so those setters must run before any read;
 * Loaded derives a name from the executable when none was set. Strings are wrapped on write and
 * unwrapped on read according to the fence. Integers are read with TryStrToInt in decimal or hex,
 * hex values are written as 0x plus eight upper-case digits, and only ReadHex throws on malformed
 * text.
 */
#include "lumivane/IniTavo.h"

#include <cstdio>
#include <cstdlib>

#include "lumivane/Error.h"
#include "lumivane/WallpaperSettings.h"

namespace lumivane {

namespace {

constexpr const char* kNotAnInteger = "'%s' は整数ではありません";
constexpr char kOpenBracket = '\xA2';  // ｢ (half-width, one Shift-JIS byte)
constexpr char kCloseBracket = '\xA3'; // ｣

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Hexadecimal digits to a 32-bit pattern; false on no digits, a non-digit or more than 32 bits.
bool ParseHexDigits(const std::string& text, std::size_t pos, uint32_t& value) {
    if (pos >= text.size()) {
        return false;
    }
    value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = HexDigitValue(text[pos]);
        // Refuses a ninth significant digit because another shift would lose bits: "100000000"
        // fails while "FFFFFFFF" passes.
        if (digit < 0 || value > 0x0FFFFFFFu) {
            return false;
        }
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return true;
}

std::string HexText(int32_t value) {
    char buffer[16];
    // %08X of the unsigned pattern gives a fixed width: -1 becomes 0xFFFFFFFF and 255 becomes
    // 0x000000FF; the 10 characters fit the buffer.
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<uint32_t>(value));
    return buffer;
}

} // namespace

bool TryStrToInt(const std::string& text, int32_t& value) {
    std::size_t pos = 0;
    // Only space and tab count as leading blanks, and any trailing character makes the text
    // invalid.
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    uint32_t magnitude = 0;
    bool hex = false;
    // A sign may precede the hex prefix, e.g. "-$10" gives -16.
    if (pos < text.size() && text[pos] == '$') {
        hex = true;
        pos += 1;
    } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }
    if (hex) {
        // Hexadecimal gives the 32-bit pattern: eight digits from 8 on are negative numbers.
        if (!ParseHexDigits(text, pos, magnitude)) {
            return false;
        }
        // Negating the unsigned pattern avoids signed overflow: "-$1" gives -1 and "$80000000"
        // gives INT32_MIN.
        value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
        return true;
    }
    if (pos >= text.size()) {
        return false;
    }
    // The magnitude may reach 2147483648 only when negative, so "-2147483648" converts and
    // "2147483648" fails; the sum stops at the first excess, so it never overflows 64 bits.
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t decimal = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9') {
            return false;
        }
        decimal = decimal * 10 + static_cast<uint64_t>(text[pos] - '0');
        if (decimal > limit) {
            return false;
        }
    }
    const auto bits = static_cast<uint32_t>(decimal);
    value = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
}

IniTavoEnvironment IniTavoEnvironment::Native() {
    IniTavoEnvironment env;
    env.rules = &PathRules::Native();
    env.executablePath = ExecutablePath();
    // Where there is no Windows directory, the user's configuration folder takes its place.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Only absolute paths are taken from the environment; otherwise the executable's folder is
    // used.
    if (xdg && xdg[0] == '/') {
        env.windowsFolder = xdg;
    } else if (home && home[0] == '/') {
        env.windowsFolder = std::string(home) + "/.config";
    } else {
        env.windowsFolder = env.rules->folderPart(env.executablePath);
    }
    // Trailing separators are stripped because ddWindows adds one when joining, but a lone "/" is
    // kept.
    while (env.windowsFolder.size() > 1 && env.windowsFolder.back() == env.rules->separator()) {
        env.windowsFolder.pop_back();
    }
    return env;
}

// Starts with an accessor on an empty path, so Path() and reads work before any property is set.
TIniTavo::TIniTavo(IniTavoEnvironment env) : m_env(std::move(env)), m_ini(std::make_unique<IniAccess>(std::string())) {}

void TIniTavo::SetDefaultDir(TIniTavoDefaultDir value) {
    m_defaultDir = value;
    resolvePath();
}

void TIniTavo::SetFileName(const std::string& value) {
    m_fileName = value;
    resolvePath();
}

void TIniTavo::SetFence(TIniTavoFence value) {
    m_fence = value;
    m_fenceUnassigned = false;
}

// A name already set is kept; otherwise the executable's file name has its extension replaced by
// ".INI".
void TIniTavo::Loaded() {
    if (!m_fileName.empty()) {
        return;
    }
    const PathRules& rules = *m_env.rules;
    std::string name = rules.fileNamePart(m_env.executablePath);
    name.resize(name.size() - rules.extension(name).size());
    name += ".INI";
    // The whole name, including the added suffix, is lower-cased and only its first letter is
    // raised again; the suffix keeps name non-empty, so name[0] exists.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (name[0] >= 'a' && name[0] <= 'z') {
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    }
    SetFileName(name);
}

const std::string& TIniTavo::Path() const {
    return m_ini->path();
}

void TIniTavo::resolvePath() {
    m_ini.reset();
    const PathRules& rules = *m_env.rules;
    std::string path;
    // A file name that already carries a folder is used as it is, whatever DefaultDir says.
    if (!rules.folderPart(m_fileName).empty()) {
        path = m_fileName;
    } else {
        switch (m_defaultDir) {
        case TIniTavoDefaultDir::ddApplication:
            // The executable's folder part keeps its trailing separator, so the name is appended
            // directly.
            path = rules.folderPart(m_env.executablePath) + m_fileName;
            break;
        case TIniTavoDefaultDir::ddWindows:
            // The folder is taken whole: a fixed buffer that cut a long folder would point elsewhere.
            path = m_env.windowsFolder + rules.separator() + m_fileName;
            break;
        case TIniTavoDefaultDir::ddNone:
            path = m_fileName;
            break;
        }
    }
    m_ini = std::make_unique<IniAccess>(std::move(path));
}

std::string TIniTavo::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    std::string enclosedDefault;
    switch (m_fence) {
    case TIniTavoFence::fnDoubleQuote:
        enclosedDefault = '"' + def + '"';
        break;
    case TIniTavoFence::fnParenthesis:
    case TIniTavoFence::fnVer11Mode:
        enclosedDefault = kOpenBracket + def + kCloseBracket;
        break;
    case TIniTavoFence::fnNone:
        enclosedDefault = def;
        break;
    }
    // The default is passed in fenced form, so an absent key comes back fenced and is unwrapped
    // below like a stored value.
    std::string text = m_ini->readString(section, key, enclosedDefault);
    if (text.size() >= 2) {
        // fnVer11Mode writes brackets but accepts either quotes or brackets on read; both ends
        // must match and at least two bytes are needed, so a lone quote is returned as it is.
        const bool quotes = m_fence == TIniTavoFence::fnDoubleQuote || m_fence == TIniTavoFence::fnVer11Mode;
        const bool brackets = m_fence == TIniTavoFence::fnParenthesis || m_fence == TIniTavoFence::fnVer11Mode;
        if (text.front() == '"' && text.back() == '"' && quotes) {
            text = text.substr(1, text.size() - 2);
        } else if (text.front() == kOpenBracket && text.back() == kCloseBracket && brackets) {
            text = text.substr(1, text.size() - 2);
        }
    }
    return text;
}

void TIniTavo::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    switch (m_fence) {
    case TIniTavoFence::fnDoubleQuote:
        m_ini->writeString(section, key, '"' + value + '"');
        break;
    case TIniTavoFence::fnParenthesis:
    case TIniTavoFence::fnVer11Mode:
        m_ini->writeString(section, key, kOpenBracket + value + kCloseBracket);
        break;
    case TIniTavoFence::fnNone:
        m_ini->writeString(section, key, value);
        break;
    }
}

bool TIniTavo::ReadBool(const std::string& section, const std::string& key, bool def) const {
    // Any nonzero integer, hex included, reads as true, and text TryStrToInt rejects falls back to
    // def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniTavo::WriteBool(const std::string& section, const std::string& key, bool value) {
    m_ini->writeString(section, key, value ? "1" : "0");
}

int32_t TIniTavo::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
    int32_t value = 0;
    // Reads with an empty default, so a missing key and rejected text both return def.
    return TryStrToInt(m_ini->readString(section, key, std::string()), value) ? value : def;
}

void TIniTavo::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    m_ini->writeString(section, key, MakeItAString(value));
}

int32_t TIniTavo::ReadHex(const std::string& section, const std::string& key, int32_t def) const {
    const std::string text = m_ini->readString(section, key, HexText(def));
    // The first two characters are taken to be "0x" without looking at them.
    const std::string converted = "$" + (text.size() > 2 ? text.substr(2, 8) : std::string());
    uint32_t value = 0;
    if (!ParseHexDigits(converted, 1, value)) {
        throw Error(FormatText(kNotAnInteger, converted));
    }
    // Returns the 32-bit pattern, so 0xFFFFFFFF reads as -1.
    return static_cast<int32_t>(value);
}

void TIniTavo::WriteHex(const std::string& section, const std::string& key, int32_t value) {
    m_ini->writeString(section, key, HexText(value));
}

} // namespace lumivane
