#!/usr/bin/env bash
# The layers: util -> platform -> core -> engines -> app -> ui -> main. A file
# never includes a header of a later layer; only platform/ includes the Linux
# libraries' headers; only core/db.* calls SQLite. Prints each breach and
# exits 1 when there is one.
set -u
cd "$(dirname "$0")/.."

rank() {
  case $1 in
    util) echo 1 ;;
    platform) echo 2 ;;
    core) echo 3 ;;
    reports|print|gst|quick|import|tally|cloud) echo 4 ;;
    app) echo 5 ;;
    ui) echo 6 ;;
    main.cpp) echo 7 ;;
    *) echo 0 ;;
  esac
}

bad=0
while IFS= read -r f; do
  r=$(rank "${f%%/*}")
  [ "$r" = 0 ] && continue
  while IFS= read -r inc; do
    ir=$(rank "${inc%%/*}")
    if [ "$ir" != 0 ] && [ "$ir" -gt "$r" ]; then
      echo "$f includes $inc (a later layer)"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f")
done < <(find util platform core reports print gst quick import tally cloud app ui main.cpp \
              \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)

libs=$(grep -rlE '#[[:space:]]*include[[:space:]]*[<"](SDL|cairo|pango|fontconfig|curl/|sodium|jpeglib)' \
         util core reports print gst quick import tally cloud app ui main.cpp 2>/dev/null)
for f in $libs; do echo "$f includes a Linux library header (only platform/ may)"; bad=1; done

raw=$(grep -rlE 'sqlite3_|<sqlite3\.h>' util platform core reports print gst quick import tally cloud app ui main.cpp \
        2>/dev/null | grep -v '^core/db\.')
for f in $raw; do echo "$f calls SQLite directly (only core/db.* may)"; bad=1; done

exit $bad
