#!/usr/bin/env bash
# Installs what is needed, builds the program and Pellar (Release) and starts
# the program, as the user who runs this script: its settings and User folder
# go to that user's home. A normal user is asked for sudo only when a package
# is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/as-user.sh

bash scripts/install-deps.sh
check_build_folder build-release
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEK_BUILD_TESTS=OFF
cmake --build build-release --target OrvekManager pellar
exec ./build-release/app/OrvekManager
