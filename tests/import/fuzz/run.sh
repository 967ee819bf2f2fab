#!/usr/bin/env bash
# Replays the seed corpus through the fuzz target, then fuzzes for the given
# seconds. New inputs go to a scratch corpus, never into the seeds. Exit 77
# (skipped) when the target was not built (no clang).
set -u
fuzzer=$1 seeds=$2 seconds=${3:-15}
[ -x "$fuzzer" ] || { echo "no fuzz target (clang is not installed)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$fuzzer" -rss_limit_mb=512 -timeout=2 -runs=0 "$seeds" || exit 1
"$fuzzer" -rss_limit_mb=512 -timeout=2 -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$(dirname "$fuzzer")/fuzz-" "$work" "$seeds" || exit 1
