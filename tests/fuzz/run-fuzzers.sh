#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, makes seed files with our writers
# and runs every target for a while (default 60 seconds each).
#   bash tests/fuzz/run-fuzzers.sh [seconds]
# Findings (crash-*, leak-*, oom-*) land in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-60}"
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_FUZZERS=ON
cmake --build "$build" --target fuzz_make_seeds fuzz_tarqa_single fuzz_tarqa_multi \
    fuzz_morda_single fuzz_morda_multi fuzz_favourites \
    fuzz_make_backup_seeds fuzz_backup_tarqa fuzz_backup_morda \
    fuzz_make_firmware_seeds fuzz_firmware_package fuzz_firmware_container

# Undefined behaviour counts as a finding, apart from the known one in JUCE's zip writer.
export UBSAN_OPTIONS="suppressions=$PWD/tests/fuzz/ubsan.supp:halt_on_error=1:print_stacktrace=1"

"$build/tests/fuzz/fuzz_make_seeds" "$build/seeds"
"$build/tests/fuzz/fuzz_make_backup_seeds" "$build/seeds"
"$build/tests/fuzz/fuzz_make_firmware_seeds" "$build/seeds"

for target in tarqa_single tarqa_multi morda_single morda_multi favourites backup_tarqa backup_morda \
              firmware_package firmware_container; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    echo "== fuzz_$target for ${seconds}s"
    "$build/tests/fuzz/fuzz_$target" "$corpus" "$build/seeds/$target" \
        -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$findings/" -print_final_stats=1
done
