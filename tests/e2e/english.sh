#!/usr/bin/env bash
# Under an English locale the player speaks English: the settings window is "Settings". (The
# key list and the 快捷键 panel lie inside the player window; EnglishInterfaceTest reads them.)
SCENARIO=english
source "$(dirname "$0")/lib.sh"
unset LANGUAGE
export LANG=en_US.UTF-8

start_display
start_player

id=$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)
open_settings() {
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+comma
  wait_until 3 window_exists "Settings"
}
wait_until 20 open_settings || fail "no window titled Settings after Ctrl+,"
window_exists "设置" && fail "a Chinese settings window under an English locale"
echo "PASS [$scenario]"
