/*
 * Substitutes one argument for the first "%s" of a pattern; any later "%s" stays, and a pattern
 * without one comes back unchanged.
 */
#include "lumivane/Error.h"

namespace lumivane {

std::string FormatText(std::string_view pattern, std::string_view arg) {
    std::string text(pattern);
    std::size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, arg);
    }
    return text;
}

} // namespace lumivane
