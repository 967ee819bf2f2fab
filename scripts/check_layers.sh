#!/usr/bin/env bash
# The layers: util -> platform -> core -> engines (gst, reports, print, quick,
# import, tally, cloud, gensales, in that order) -> app -> ui -> main. A file
# never includes a header of a later layer; only platform/ includes the Linux
# libraries' headers; only core/db.* calls SQLite. Prints each breach and
# exits 1 when there is one.
set -u
cd "$(dirname "$0")/.."

rank() {
  case $1 in
    util) echo 10 ;;
    platform) echo 20 ;;
    core) echo 30 ;;
    gst) echo 40 ;;
    reports) echo 41 ;;
    print) echo 42 ;;
    quick) echo 43 ;;
    import) echo 44 ;;
    tally) echo 45 ;;
    cloud) echo 46 ;;
    gensales) echo 47 ;;
    app) echo 50 ;;
    ui) echo 60 ;;
    main.cpp) echo 70 ;;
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
done < <(find util platform core reports print gst quick import tally cloud gensales app ui main.cpp \
              \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)

libs=$(grep -rlE '#[[:space:]]*include[[:space:]]*[<"](SDL|cairo|pango|fontconfig|curl/|sodium|jpeglib|nettle/|pcre2|X11/)' \
         util core reports print gst quick import tally cloud gensales app ui main.cpp 2>/dev/null)
for f in $libs; do echo "$f includes a Linux library header (only platform/ may)"; bad=1; done

raw=$(grep -rlE 'sqlite3_|<sqlite3\.h>' util platform core reports print gst quick import tally cloud gensales app ui main.cpp \
        2>/dev/null | grep -v '^core/db\.')
for f in $raw; do echo "$f calls SQLite directly (only core/db.* may)"; bad=1; done

exit $bad
