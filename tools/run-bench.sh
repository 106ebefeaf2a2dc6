#!/bin/sh
# Runs every benchmark program of a benchmark build, one after the other (they share two cores), wherever
# in the build its target put it.
set -eu
build=$1
programs=$(find "$build" -path "$build/CMakeFiles" -prune -o -path '*/CMakeFiles/*' -prune -o \
    -type f -name 'bench_*' -perm -u+x -print | sort)
[ -n "$programs" ] || { echo "no benchmarks built"; exit 0; }
for program in $programs; do
    echo "== $(basename "$program")"
    "$program" --benchmark_counters_tabular=true
done
# Real keys on a real kernel, in the test machine of the vm tier (skipped, saying why, without qemu).
if [ -x "$build/bench/vm/vm_bare_relay" ]; then
    echo "== vm_latency"
    /usr/bin/python3 "$(dirname "$0")/../bench/vm/vm_latency.py" "$build"
fi
