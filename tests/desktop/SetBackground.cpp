// Test helper: calls SetDesktopBackground as an application does, from the folder of the
// executables, so that the backend starts the desktop host lying beside it.
#include <cstdio>

#include "lumivane/Desktop.h"
#include "lumivane/Error.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PAGE-PATH|''\n", argv[0]);
        return 2;
    }
    try {
        lumivane::SetDesktopBackground(argv[1]);
    } catch (const lumivane::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
