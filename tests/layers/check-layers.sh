#!/usr/bin/env bash
# The folders of src/ include each other in one direction only, and the core has no widgets.
# Each folder may include itself and the folders listed for it; anything else fails.
set -euo pipefail
src=${1:?usage: check-layers.sh SRC_DIR}

declare -A allowed=(
  [support]=""
  [storage]="support"
  [files]="support storage"
  [danmaku]="support storage files"
  [network]="support storage files danmaku"
  [media]="support storage files"
  [session]="support storage files network danmaku media"
  [library]="support storage files network danmaku media session"
  [ui]="support storage files network danmaku media"
  [match]="support storage files network danmaku media ui"
  [settings]="support storage files network danmaku media ui"
  [player]="support storage files network danmaku media session library ui match settings"
  [desktop]="support"
  [app]="support storage files network danmaku media session library ui match settings player desktop"
)
# Folders that must stay free of widgets.
core="support storage files network danmaku media session library desktop"

failed=0
for folder in "${!allowed[@]}"; do
  [ -d "$src/$folder" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")
    if [ "$target" != "$folder" ] && [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "layer break: ${file#"$src"/} includes $target/" >&2
      failed=1
    fi
  done < <(grep -rHE '^#include "[a-z_]+/' "$src/$folder" || true)
  if [[ " $core " == *" $folder "* ]]; then
    if grep -rlE '#include <(QtWidgets/|QWidget|QDialog|QFileDialog|QApplication)' "$src/$folder"; then
      echo "widgets in the core folder $folder/" >&2
      failed=1
    fi
  fi
done
# The process's instances are made and handed out by the composition root alone: below it,
# services come in by constructor, and a shared() accessor is only declared.
if grep -rnE '[A-Za-z_]::shared\(\)' "$src" --include='*.h' --include='*.cpp' | grep -v "^$src/app/"; then
  echo "a shared() accessor used or defined outside app/" >&2
  failed=1
fi
exit $failed
