#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Lumivane with its tests and runs every test.
#   --sanitize   build into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

if [ "${1:-}" = "--sanitize" ]; then
    export BUILD_DIR=build-asan BUILD_TYPE=Debug
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    scripts/build.sh -DLUMIVANE_SANITIZE=ON
else
    export BUILD_DIR=build
    scripts/build.sh
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 -j2
