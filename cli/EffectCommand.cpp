#include <cstdio>

#include "Commands.h"

namespace lumivane::cli {

int RunEffect(const std::vector<std::string>& args) {
    (void)args;
    std::fputs("lumivane-cli: not available yet\n", stderr);
    return 2;
}

} // namespace lumivane::cli
