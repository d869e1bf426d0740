#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, makes their seed files with our own
# writers, runs every target and prints one line per target: executions,
# inputs per second (of wall time, and of processor time, which is what one
# core gives on a busy machine), coverage and findings.
#
#   bash tests/fuzz/run-fuzzers.sh [-t total-seconds] [-x] [-n] [-o target] [seconds-per-target]
#
# Every target runs seconds-per-target (default 60), one job each, one after
# the other; with -t the total is shared among them, and no target runs
# longer than seconds-per-target. -x leaves the regression seeds (the shapes
# of faults found before) out of the run, -o runs one target only, -n uses
# the targets and seeds already built (for runs side by side).
# A crash, a leak, undefined behaviour, an input slower than the target's
# time limit, memory beyond its limit, or a reader holding more memory than
# the file allows is a finding: it lands in build-fuzz/findings/<target>/,
# each run's output in build-fuzz/logs/<target>.log.
#
# The bank and backup targets take whole files of up to 4 MB, and under
# AddressSanitizer every block larger than 128 KB is mapped afresh, which
# holds them to a few hundred inputs per second. They run from a second build without
# it (build-fuzz-fast: undefined-behaviour checks and coverage only), and
# every input they keep is then run once more in the first build, where
# memory errors and the readers' memory count are checked.
set -uo pipefail
cd "$(dirname "$0")/../.."

total=""
regressions=1
only=""
prepare=1

while getopts "t:xno:" option; do
    case "$option" in
        t) total="$OPTARG" ;;
        x) regressions=0 ;;
        n) prepare=0 ;;
        o) only="$OPTARG" ;;
        *) echo "usage: $0 [-t total-seconds] [-x] [-n] [-o target] [seconds-per-target]" >&2; exit 2 ;;
    esac
done

shift $((OPTIND - 1))
seconds="${1:-60}"
build=build-fuzz
fastBuild=build-fuzz-fast
here=tests/fuzz

# target: largest input in bytes, time per input (s), memory limit (MB), dictionaries.
# The bank targets go past the largest bank the readers take (Tarqatrone
# entries of 357 and 730 KB in all; Mordatrone files of 1,705,501 and
# 3,444,253 bytes, maxSingleBankBytes and maxMultiBankBytes), so that inputs
# meet that limit. A backup may hold such banks whole; its entries inflate
# to what its readers take (about 6.7 and 23 MB), far below its 256 MB file cap.
declare -A maxLen timeout rss dicts
setTarget() { maxLen[$1]=$2; timeout[$1]=$3; rss[$1]=$4; dicts[$1]="$5"; }
setTarget tarqa_single       1048576  5 1024 "zip tarqa_bank xml"
setTarget tarqa_multi        1572864  5 1024 "zip tarqa_bank xml"
setTarget morda_single       2097152  5 1024 "morda_bank"
setTarget morda_multi        4194304  5 1024 "morda_bank"
setTarget backup_tarqa       4194304 10 2048 "zip backup tarqa_bank xml"
setTarget backup_morda       4194304 10 2048 "zip backup morda_bank xml"
setTarget favourites          300000  5  512 "xml"
setTarget settings            300000  5  512 "xml"
setTarget firmware_package     65536  5  512 "firmware_package"
setTarget firmware_container   65536  5  512 "firmware_container"
setTarget folder_listing       20000  5  512 "listing"
setTarget recv_frame           16384  5  512 "receive"

# Run from the build without AddressSanitizer, their corpus replayed in the one with it.
declare -A fast
for target in tarqa_single tarqa_multi morda_single morda_multi backup_tarqa backup_morda; do fast[$target]=1; done

targets=(tarqa_single tarqa_multi morda_single morda_multi backup_tarqa backup_morda favourites settings
         firmware_package firmware_container folder_listing recv_frame)

if [ -n "$only" ]; then
    [ -n "${maxLen[$only]:-}" ] || { echo "unknown target: $only" >&2; exit 2; }
    targets=("$only")
fi

if [ -n "$total" ]; then
    share=$(( total / ${#targets[@]} ))
    [ "$share" -ge 1 ] || share=1
    [ "$share" -lt "$seconds" ] && seconds=$share
fi

set -e
# Undefined behaviour counts as a finding, apart from the known one in JUCE's zip writer.
export UBSAN_OPTIONS="suppressions=$PWD/$here/ubsan.supp:halt_on_error=1:print_stacktrace=1"

if [ "$prepare" -eq 1 ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_FUZZERS=ON > /dev/null
    cmake --build "$build" -j4 --target fuzz_make_seeds $(printf 'fuzz_%s ' "${targets[@]}")
    fastTargets=()
    for target in "${targets[@]}"; do [ -n "${fast[$target]:-}" ] && fastTargets+=("fuzz_$target"); done

    if [ "${#fastTargets[@]}" -gt 0 ]; then
        CC=clang CXX=clang++ cmake -S . -B "$fastBuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_FUZZERS=ON -DORVEK_FUZZ_WITHOUT_ASAN=ON > /dev/null
        cmake --build "$fastBuild" -j4 --target "${fastTargets[@]}"
    fi
    rm -rf "$build/seeds" "$build/regressions"
    "$build/tests/fuzz/fuzz_make_seeds" "$build"
fi
set +e

mkdir -p "$build/logs" "$build/dictionaries"
summary=()
failed=0

for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$build/seeds/$target" "$build/regressions/$target"

    inputs=("$corpus" "$build/seeds/$target")
    [ "$regressions" -eq 1 ] && inputs+=("$build/regressions/$target")

    options=(-max_total_time="$seconds" -max_len="${maxLen[$target]}" -timeout="${timeout[$target]}"
             -rss_limit_mb="${rss[$target]}" -artifact_prefix="$findings/" -print_final_stats=1 -reload=0)

    if [ -n "${dicts[$target]}" ]; then
        dictionary="$build/dictionaries/$target.dict"
        for name in ${dicts[$target]}; do cat "$here/dictionaries/$name.dict"; done > "$dictionary"
        options+=(-dict="$dictionary")
    fi

    echo "== fuzz_$target for ${seconds}s"
    before=$(ls "$findings" | wc -l)
    start=$(date +%s.%N)
    scratch=/dev/shm/orvek-fuzz-$target-$$
    [ -d /dev/shm ] || scratch="${TMPDIR:-/tmp}/orvek-fuzz-$target-$$"
    runner="$build"
    [ -n "${fast[$target]:-}" ] && runner="$fastBuild"
    ORVEK_FUZZ_SCRATCH="$scratch" /usr/bin/time -f "%U %S" -o "$log.cpu" \
        "$runner/tests/fuzz/fuzz_$target" "${options[@]}" "${inputs[@]}" > "$log" 2>&1
    status=$?
    elapsed=$(echo "$(date +%s.%N) - $start" | bc)
    replayed=""

    # What the run kept (and its seeds) once more with AddressSanitizer and the memory count.
    if [ -n "${fast[$target]:-}" ] && [ "$status" -eq 0 ]; then
        replayOptions=(-runs=0 -max_len="${maxLen[$target]}" -timeout="${timeout[$target]}" -rss_limit_mb="${rss[$target]}"
                       -artifact_prefix="$findings/")
        ORVEK_FUZZ_SCRATCH="$scratch" "$build/tests/fuzz/fuzz_$target" "${replayOptions[@]}" "${inputs[@]}" \
            > "$log.replay" 2>&1
        status=$?
        replayed="  replayed with ASan: $(ls "$corpus" | wc -l) kept inputs"
        [ "$status" -ne 0 ] && cat "$log.replay" >> "$log"
    fi

    rm -rf "$scratch"
    cpu=$(awk 'END { print $1 + $2 }' "$log.cpu")

    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
    coverage=$(grep -o ' cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 | awk '{ print $2 "/" $4 }')
    [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
    rate=$(echo "scale=0; ${runs:-0} / $elapsed" | bc)
    # On a shared machine the time on the processor tells the speed on one core.
    cpuRate=$(echo "scale=0; ${runs:-0} / ($cpu + 0.001)" | bc)
    found=$(( $(ls "$findings" | wc -l) - before ))
    outcome="none"

    if [ "$status" -ne 0 ]; then
        what=$(grep -m 1 -E 'SUMMARY: |ERROR: libFuzzer|held [0-9]+ bytes|round trip|accepted|listed' "$log" \
               | sed -e 's/^==[0-9]*== *//' -e 's/^SUMMARY: //')
        outcome="FINDING ($found saved): ${what:-exit $status} (see $log)"
        failed=1
    fi

    line=$(printf '%-20s runs %9s  %6s/s (%6s per cpu s)  cov/ft %-12s findings: %s%s' "fuzz_$target" "${runs:-?}" \
           "$rate" "$cpuRate" "${coverage:-?}" "$outcome" "$replayed")
    echo "$line"
    summary+=("$line")
done

echo
echo "== every target (up to ${seconds}s each)"
printf '%s\n' "${summary[@]}"
exit "$failed"
