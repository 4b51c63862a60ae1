#!/usr/bin/env bash
# Rebinding through the 快捷键 panel with real keys and buttons: 静音 gets Ctrl+Alt+M in its
# first slot and the mouse's back button in its second, and both then mute and unmute the
# playing clip (the kept volume says so). The key list over the picture shows the new keys.
SCENARIO=keys
source "$(dirname "$0")/lib.sh"

clip="$work/media/episode 03.mkv"
make_clip "$clip" 305030 60
serve_episode "$clip" 60
set_pref playerVolume 70
start_display
start_player "$clip"

id=$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)
xdotool windowfocus --sync "$id"
read -r w h x y < <(window_geometry)
stored() { "$PREFS_BIN" get shortcuts; }
volume_is() { [ "$("$PREFS_BIN" get playerVolume)" = "$1" ]; }

# The panel opens on its key with the first action's first slot chosen; 静音 is the
# sixteenth row.
xdotool key --clearmodifiers ctrl+shift+k
sleep_until_panel() { [ "$(count_in_window "$(shot panel-wait)" '#2a2a2e')" -gt 200 ]; }
wait_until 10 sleep_until_panel || fail "the 快捷键 panel did not open"
for _ in $(seq 15); do xdotool key Down; done
xdotool key Return
xdotool key --clearmodifiers ctrl+alt+m
wait_until 10 bash -c "\"$PREFS_BIN\" get shortcuts | grep -q '\"mute\":\\[\"Ctrl+Alt+M\"'" \
  || fail "recording Ctrl+Alt+M for 静音 was not stored (stored: $(stored))"

# The second slot: the back side button (X button 8), pressed over the picture.
xdotool key Right Return
xdotool mousemove --sync $((x + w / 2)) $((y + h / 3)) click 8
wait_until 10 bash -c "\"$PREFS_BIN\" get shortcuts | grep -q 'MouseBack'" \
  || fail "recording the back button for 静音 was not stored (stored: $(stored))"
shot panel >/dev/null
grep -q '"mute":\["Ctrl+Alt+M","MouseBack"\]' <<<"$(stored)" || fail "静音 holds other bindings: $(stored)"

# Then the combination mutes and the button unmutes, the panel open or not.
xdotool key --clearmodifiers ctrl+alt+m
wait_until 10 volume_is 0 || fail "Ctrl+Alt+M did not mute (volume $("$PREFS_BIN" get playerVolume))"
xdotool mousemove --sync $((x + w / 2)) $((y + h / 3)) click 8
wait_until 10 volume_is 70 || fail "the back button did not unmute (volume $("$PREFS_BIN" get playerVolume))"

# The key list shows the bindings over the picture.
xdotool key --clearmodifiers F1
sleep_until_list() { [ "$(count_in_window "$(shot keylist-wait)" '#ffd060')" -gt 100 ]; }
wait_until 10 sleep_until_list || fail "the key list did not show over the picture"
shot keylist >/dev/null
xdotool key --clearmodifiers Escape

quit_player
echo "PASS [$scenario]"
