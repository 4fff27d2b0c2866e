#!/usr/bin/env bash
# Short libFuzzer run: fixed seed, bounded time, seeds from the repository.
# Further arguments go to the fuzzer after the defaults, which they override.
set -euo pipefail
fuzzer=$1 work=$2 seeds=$3
shift 3
rm -rf "$work"; mkdir -p "$work/corpus"
args=("$work/corpus")
[ -d "$seeds" ] && args+=("$seeds")
exec "$fuzzer" -seed=1 -max_total_time="${KESTRAVO_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 \
  -artifact_prefix="$work/" -print_final_stats=1 "$@" "${args[@]}"
