#!/usr/bin/env bash
# The layers: util -> platform -> core -> engines (gst, reports, print, quick,
# import, tally, cloud, gensales, in that order) -> app -> ui -> main. A file
# never includes a header of a later layer; only platform/ includes the Linux
# libraries' headers; only core/db.* calls SQLite. Prints each breach and
# exits 1 when there is one.
set -u
cd "$(dirname "$0")/.."

# One awk pass over every file: a shell fork per include took a minute.
files=$(find util platform core reports print gst quick import tally cloud gensales app ui main.cpp \
             \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
bad=0
# shellcheck disable=SC2086
if ! awk '
  BEGIN {
    split("util 10 platform 20 core 30 gst 40 reports 41 print 42 quick 43 import 44 tally 45 cloud 46 gensales 47 app 50 ui 60 main.cpp 70", a, " ")
    for (i = 1; i < length(a); i += 2) rank[a[i]] = a[i + 1]
    bad = 0
  }
  FNR == 1 { top = FILENAME; sub(/\/.*/, "", top); r = (top in rank) ? rank[top] : 0 }
  r && /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
    it = inc; sub(/\/.*/, "", it)
    if ((it in rank) && rank[it] > r) { print FILENAME " includes " inc " (a later layer)"; bad = 1 }
  }
  END { exit bad }' $files; then
  bad=1
fi

libs=$(grep -rlE '#[[:space:]]*include[[:space:]]*[<"](SDL|cairo|pango|fontconfig|curl/|sodium|jpeglib|nettle/|pcre2|X11/)' \
         util core reports print gst quick import tally cloud gensales app ui main.cpp 2>/dev/null)
for f in $libs; do echo "$f includes a Linux library header (only platform/ may)"; bad=1; done

raw=$(grep -rlE 'sqlite3_|<sqlite3\.h>' util platform core reports print gst quick import tally cloud gensales app ui main.cpp \
        2>/dev/null | grep -v '^core/db\.')
for f in $raw; do echo "$f calls SQLite directly (only core/db.* may)"; bad=1; done

exit $bad
