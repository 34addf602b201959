#include "lumivane/PathRules.h"

namespace lumivane {

namespace {

bool IsSeparator(const PathRules& rules, unsigned char b) {
    return rules.isWindows() ? (b == '\\' || b == ':') : b == '/';
}

// Visits the start of every character of text, left to right, so that the second byte of a
// double-byte character is never mistaken for a separator or a dot.
template <typename Visit> void ForEachCharacter(const PathRules& rules, std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        visit(i, b);
        i += (rules.isLeadByte(b) && i + 1 < text.size()) ? 2 : 1;
    }
}

} // namespace

const PathRules& PathRules::Windows() {
    static const PathRules rules(Kind::Windows);
    return rules;
}

const PathRules& PathRules::Posix() {
    static const PathRules rules(Kind::Posix);
    return rules;
}

bool PathRules::isLeadByte(unsigned char b) const {
    // UTF-8 never puts a byte below 0x80 inside a multi-byte character, so only Shift-JIS needs this.
    return m_kind == Kind::Windows && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
}

std::size_t PathRules::lastSeparator(std::string_view path) const {
    std::size_t found = std::string_view::npos;
    ForEachCharacter(*this, path, [&](std::size_t i, unsigned char b) {
        if (IsSeparator(*this, b)) {
            found = i;
        }
    });
    return found;
}

std::string PathRules::fileNamePart(std::string_view path) const {
    const std::size_t sep = lastSeparator(path);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string PathRules::folderPart(std::string_view path) const {
    const std::size_t sep = lastSeparator(path);
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

std::string PathRules::extension(std::string_view path) const {
    std::size_t dot = std::string_view::npos;
    ForEachCharacter(*this, path, [&](std::size_t i, unsigned char b) {
        if (IsSeparator(*this, b)) {
            dot = std::string_view::npos;
        } else if (b == '.') {
            dot = i;
        }
    });
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

} // namespace lumivane
