#!/usr/bin/env bash
# Installs what building, running and testing Lumivane needs on Debian 12 (bookworm).
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    libjpeg62-turbo-dev libjpeg-turbo-progs
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-webengine-dev libgl-dev
    fonts-ipafont-gothic
    xvfb xauth openbox xdotool x11-utils imagemagick faketime tzdata
    clang libclang-rt-14-dev
)

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The Flash player used by the desktop host comes from the npm registry, pinned by the lock file.
if [ -f desktop/package-lock.json ]; then
    (cd desktop && npm ci --no-audit --no-fund --loglevel=error)
fi
