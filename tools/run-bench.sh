#!/bin/sh
# Runs every benchmark program of a benchmark build, one after the other (they share two cores).
set -eu
build=$1
found=0
for program in "$build"/bench/bench_* "$build"/bench/*/bench_*; do
    [ -x "$program" ] || continue
    found=1
    echo "== $(basename "$program")"
    "$program" --benchmark_counters_tabular=true
done
[ "$found" -eq 1 ] || echo "no benchmarks built"
# Real keys on a real kernel, in the test machine of the vm tier (skipped, saying why, without qemu).
if [ -x "$build/bench/vm/vm_bare_relay" ]; then
    echo "== vm_latency"
    /usr/bin/python3 "$(dirname "$0")/../bench/vm/vm_latency.py" "$build"
fi
