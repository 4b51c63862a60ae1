#!/usr/bin/env bash
# Under an English locale the player speaks English: the key list is "Keyboard Shortcuts", the
# settings window "Settings".
SCENARIO=english
source "$(dirname "$0")/lib.sh"
unset LANGUAGE
export LANG=en_US.UTF-8

start_display
start_player

id=$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)
# The help menu's key list opens on F1 (beside the player, not over it).
open_shortcuts() {
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key --clearmodifiers F1
  wait_until 3 window_exists "Keyboard Shortcuts"
}
wait_until 20 open_shortcuts || fail "no window titled Keyboard Shortcuts after F1"

open_settings() {
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+comma
  wait_until 3 window_exists "Settings"
}
wait_until 20 open_settings || fail "no window titled Settings after Ctrl+,"
window_exists "设置" && fail "a Chinese settings window under an English locale"
echo "PASS [$scenario]"
