#!/usr/bin/env bash
# Every text the code hands to tr() has its English translation: lupdate, run over the sources
# into a copy of the translation file, finds no new or unfinished text.
#   translations-complete.sh LUPDATE SOURCE_DIR
set -euo pipefail
lupdate=$1 source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/resources/translations/tovalu_en.ts" "$work/tovalu_en.ts"
"$lupdate" "$source_dir/src" "$source_dir/tools" -extensions cpp,h -locations none -no-obsolete \
  -ts "$work/tovalu_en.ts" >"$work/lupdate.log" 2>&1 || { cat "$work/lupdate.log" >&2; exit 1; }
if grep -q 'type="unfinished"' "$work/tovalu_en.ts"; then
  echo "FAIL: texts without an English translation (run the update_translations target and translate them):" >&2
  grep -B2 'type="unfinished"' "$work/tovalu_en.ts" | grep '<source>' >&2
  exit 1
fi
# The checked-in file is what lupdate makes of the sources: nothing stale, nothing missing.
diff -u "$source_dir/resources/translations/tovalu_en.ts" "$work/tovalu_en.ts" ||
  { echo "FAIL: tovalu_en.ts is out of date with the sources" >&2; exit 1; }
echo "PASS translations-complete"
