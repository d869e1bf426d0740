#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, makes seed files with our writers,
# runs every target for a while and reports the executions of each.
#   bash tests/fuzz/run-fuzzers.sh [-t total-seconds] [seconds-per-target]
# Every target runs seconds-per-target (default 60); with -t the total time
# is shared evenly among the targets instead. An input that takes longer
# than a few seconds is a finding, like a crash or a leak. Findings
# (crash-*, leak-*, oom-*, timeout-*) land in build-fuzz/findings/<target>/,
# each run's output in build-fuzz/logs/<target>.log.
set -uo pipefail
cd "$(dirname "$0")/../.."

total=""

while getopts "t:" option; do
    case "$option" in
        t) total="$OPTARG" ;;
        *) echo "usage: $0 [-t total-seconds] [seconds-per-target]" >&2; exit 2 ;;
    esac
done

shift $((OPTIND - 1))
seconds="${1:-60}"
build=build-fuzz

targets=(tarqa_single tarqa_multi morda_single morda_multi favourites backup_tarqa backup_morda
         load_files firmware_package firmware_container recv_frame)

if [ -n "$total" ]; then
    seconds=$(( total / ${#targets[@]} ))
    [ "$seconds" -ge 1 ] || seconds=1
fi

set -e
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_FUZZERS=ON
cmake --build "$build" --target fuzz_make_seeds fuzz_make_backup_seeds fuzz_make_file_seeds \
    fuzz_make_firmware_seeds $(printf 'fuzz_%s ' "${targets[@]}")

# Undefined behaviour counts as a finding, apart from the known one in JUCE's zip writer.
export UBSAN_OPTIONS="suppressions=$PWD/tests/fuzz/ubsan.supp:halt_on_error=1:print_stacktrace=1"

"$build/tests/fuzz/fuzz_make_seeds" "$build/seeds"
"$build/tests/fuzz/fuzz_make_backup_seeds" "$build/seeds"
"$build/tests/fuzz/fuzz_make_file_seeds" "$build/seeds"
"$build/tests/fuzz/fuzz_make_firmware_seeds" "$build/seeds"
set +e

mkdir -p "$build/logs"
summary=()
failed=0

for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$build/seeds/$target"

    # The file paths take large inputs: the hostile seeds are up to 1.3 MB,
    # and their second byte can stretch a file past every size cap.
    max_len=65536
    [ "$target" = load_files ] && max_len=$((2 * 1024 * 1024))

    echo "== fuzz_$target for ${seconds}s"
    "$build/tests/fuzz/fuzz_$target" "$corpus" "$build/seeds/$target" \
        -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=5 \
        -artifact_prefix="$findings/" -print_final_stats=1 > "$log" 2>&1
    status=$?
    tail -n 3 "$log"

    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
    outcome=ok

    if [ "$status" -ne 0 ]; then
        outcome="FINDING (see $log)"
        failed=1
    fi

    summary+=("$(printf '%-20s %12s executions  %s' "fuzz_$target" "${runs:-?}" "$outcome")")
done

echo
echo "== executions per target (${seconds}s each)"
printf '%s\n' "${summary[@]}"
exit "$failed"
