#!/usr/bin/env bash
# Prints, from a ctest log, the output of every test named in a list of failed tests
# ("NNN:Name" lines): its failure lines first, then its last lines.
# Usage: failed_output.sh LastTest.log LastTestsFailed.log
set -euo pipefail
log=$1 failed=$2
[ -f "$log" ] && [ -f "$failed" ] || exit 0
cut -d: -f2- "$failed" | while IFS= read -r name; do
    echo "=== $name: its output in the first run ==="
    awk -v name="$name" '
        $0 ~ /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); inside = ($0 == name); next }
        inside && /^<end of output>/ { inside = 0 }
        inside { print }
    ' "$log" > /tmp/failed_output.$$ || true
    grep -n -A3 "Failure\|FAILED\|ERROR: AddressSanitizer\|runtime error\|Timeout\|crash" /tmp/failed_output.$$ | head -n 80 || true
    echo "--- its last lines ---"
    tail -n 40 /tmp/failed_output.$$
    rm -f /tmp/failed_output.$$
done
