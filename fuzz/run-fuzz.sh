#!/bin/sh
# run-fuzz.sh PROGRAM WORK_CORPUS SEED_CORPUS [libFuzzer options]
# New inputs go to WORK_CORPUS in the build folder; the seed corpus in the sources is only read.
# The long run (label fuzz-long) is skipped unless VEXA_FUZZ_LONG is set, as `make fuzz` does, so that
# `make test` runs only the short one.
set -eu
program=$1 work=$2 seed=$3
shift 3
if [ "${1:-}" = "--long" ]; then
    if [ -z "${VEXA_FUZZ_LONG:-}" ]; then
        echo "long fuzz run skipped: run it with make fuzz (VEXA_FUZZ_LONG=1)"
        exit 77
    fi
    shift
    set -- -max_total_time="${VEXA_FUZZ_SECONDS:-600}" "$@"
fi
mkdir -p "$work"
exec "$program" "$@" "$work" "$seed"
