#!/usr/bin/env bash
# Prints the speed figures of kestrel-run for the demo and for the busy cartridge:
#   frames per second: the median of five runs of FRAMES frames (the runner's own summary);
#   instructions per emulated frame under callgrind: (instructions of a run of LONG frames
#     minus those of a run of SHORT frames) / (LONG - SHORT), so loading, start-up and the
#     exit are taken out;
#   peak memory: the maximum resident set size of one run of FRAMES frames (/usr/bin/time -v).
# Usage: bench/measure.sh [BUILD_DIR]   (default: build; built first, RelWithDebInfo)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
FRAMES=${FRAMES:-10000}
SHORT=${SHORT:-20}
LONG=${LONG:-320}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j"$(nproc)" --target kestrel-run kestrel-demo bench_busy_cart > /dev/null
run=$build/src/headless/kestrel-run

callgrind_instructions() {  # image frames
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$run" "$1" --frames "$2" > /dev/null 2> "$out"
    grep -o 'Collected : [0-9]*' "$out" | grep -o '[0-9]*$'
    rm -f "$out"
}

measure() {  # name image
    local fps=() i
    for i in 1 2 3 4 5; do
        fps+=("$("$run" "$2" --frames "$FRAMES" | sed -E 's/.* ([0-9]+) frames per second$/\1/')")
    done
    local median
    median=$(printf '%s\n' "${fps[@]}" | sort -n | sed -n 3p)

    local short long
    short=$(callgrind_instructions "$2" "$SHORT")
    long=$(callgrind_instructions "$2" "$LONG")
    local perFrame=$(( (long - short) / (LONG - SHORT) ))

    local rss
    rss=$(/usr/bin/time -v "$run" "$2" --frames "$FRAMES" 2>&1 > /dev/null |
          sed -n 's/.*Maximum resident set size (kbytes): //p')

    printf '%-5s  %6s fps (median of 5: %s)  %9s instructions/frame  %6s KB peak memory\n' \
        "$1" "$median" "${fps[*]}" "$perFrame" "$rss"
}

echo "kestrel-run, $FRAMES frames per run; callgrind: ($LONG-frame run - $SHORT-frame run) / $((LONG - SHORT))"
measure demo "$build/demo/kestrel-demo.nes"
measure busy "$build/bench/busy.nes"
