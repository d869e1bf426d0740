#!/usr/bin/env bash
# Installs every Debian 12 package needed to build, run and test the program.
# Root is needed only when a package is missing: a normal user is then asked
# through sudo, root installs them itself.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev libgl-dev
    libxlsxwriter-dev libusb-1.0-0-dev libudev-dev
    googletest libgtest-dev xvfb xauth
    fonts-dejavu-core python3
    zenity
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "These packages are missing, and installing them needs root (or sudo): ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing the missing packages through sudo: ${missing[*]}" >&2
    as_root=(sudo)
fi

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
