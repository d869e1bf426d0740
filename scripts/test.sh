#!/usr/bin/env bash
# Installs what is needed, builds the program and its tests, and runs every test,
# as the user who runs this script (a normal user is asked for sudo only when a
# package is missing). The tests are built with AddressSanitizer and
# UndefinedBehaviorSanitizer, so memory faults and undefined behaviour fail
# them. Window tests need a display: they run under a virtual one. Each test
# runs in a process of its own, and each suite once more whole in one process
# in shuffled order (<suite>_one_process; its log names the seed to repeat the
# order with --gtest_shuffle --gtest_random_seed=N).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/as-user.sh

bash scripts/install-deps.sh
check_build_folder build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEK_BUILD_TESTS=ON -DORVEK_SANITIZE=ON
cmake --build build
cd build
# -noreset: the virtual display would otherwise reset whenever its last
# window test ends, and a test that connects during the reset loses its
# connection (the test dies of SIGPIPE before its first line).
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure -j "$(nproc)"
