#!/usr/bin/env bash
# The desktop entry and the AppStream metadata pass their validators, the entry names only
# MIME types the shared MIME database knows, and an install into a fresh prefix puts every
# file the desktop looks for in its place.
#   desktop-files.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop="$source_dir/resources/tovalu.desktop"
metainfo="$source_dir/resources/tovalu.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects tovalu.desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
grep -q '<launchable type="desktop-id">tovalu.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch tovalu.desktop"

# Real types only: a wildcard like video/* is not defined for desktop entries.
mime_types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d')
[ -n "$mime_types" ] || fail "no MimeType line"
for type in $mime_types; do
  case $type in *'*'*) fail "wildcard MIME type $type" ;; esac
  grep -qx "$type" /usr/share/mime/types || grep -q "^$type " /usr/share/mime/aliases ||
    fail "$type is not in the shared MIME database"
done
for type in video/x-matroska video/mp4 video/mp2t video/webm video/x-msvideo video/quicktime \
  video/x-flv video/x-ms-wmv video/mpeg video/ogg; do
  grep -qx "$type" <<<"$mime_types" || fail "$type is missing from MimeType"
done

prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}
share="$prefix/share"
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
for file in bin/tovalu bin/tovalu-prefs share/applications/tovalu.desktop "share/metainfo/$id.metainfo.xml" \
  share/icons/hicolor/scalable/apps/tovalu.svg; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
for size in 48 128 256; do
  png="$share/icons/hicolor/${size}x${size}/apps/tovalu.png"
  [ -s "$png" ] || fail "the ${size} px icon is not installed"
  [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x${size}" ] ||
    fail "the ${size} px icon is $(identify -format '%m %wx%h' "$png")"
  # Drawn, not blank: the icon's dark face covers much of it.
  opaque=$(convert "$png" -alpha extract -format '%[fx:mean]' info:)
  awk -v v="$opaque" 'BEGIN { exit !(v > 0.4) }' || fail "the ${size} px icon is nearly empty ($opaque)"
done
# The installed tree as a whole: metainfo, desktop entry and icon found together.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the installed tree"
echo "PASS desktop-files"
