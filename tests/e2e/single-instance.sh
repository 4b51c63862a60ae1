#!/usr/bin/env bash
# One player per user: a second start hands its file to the running player and exits; the
# running player plays it, also a file whose name is not UTF-8. --new-instance opens a player
# of its own. A player killed outright leaves its socket behind, and the next start still opens
# a player, which takes the socket over.
SCENARIO=single-instance
source "$(dirname "$0")/lib.sh"

clip="$work/media/episode 05.mkv"
make_clip "$clip" 3050a0 20
# Made on another system: a name that is no UTF-8. The service knows it as the same episode.
odd_name="odd"$'\xff'".mkv"
odd_clip="$work/media/$odd_name"
make_clip "$odd_clip" a0a030 20
make_catalogue "$(file_hash "$clip")" "$(basename "$clip")" 16711935 20 |
  sed "s/\"fileHashes\": \[/&\"$(file_hash "$odd_clip")\", /" >"$work/catalogue.json"
start_service "$work/catalogue.json"
set_pref host "$service_url"
start_display
start_player
first_pid=$player_pid
windows_are() { [ "$(main_window_count)" = "$1" ]; }

# From another folder, with a relative path, as from a terminal.
code=0
(cd "$work/media" && timeout 10 "$TOVALU_BIN" "episode 05.mkv" >"$work/second.log" 2>&1) || code=$?
[ "$code" = 0 ] || fail "the second start exited with $code: $(cat "$work/second.log")"
picture_and_danmaku() {
  local image
  image=$(shot handed-over)
  (($(count_in_window "$image" "#3050a0") > 20000)) && (($(count_in_window "$image" "#ff00ff" top) > 40))
}
wait_until 60 picture_and_danmaku || fail "the running player does not play the handed-over file"
windows_are 1 || fail "the second start opened a window of its own"

# The odd name, by its relative path.
code=0
(cd "$work/media" && timeout 10 "$TOVALU_BIN" "$odd_name" >"$work/odd.log" 2>&1) || code=$?
[ "$code" = 0 ] || fail "handing over a name that is not UTF-8 exited with $code: $(cat "$work/odd.log")"
odd_picture() { (($(count_in_window "$(shot odd-name)" "#a0a030") > 20000)); }
wait_until 60 odd_picture || fail "the running player does not play the file whose name is not UTF-8"
windows_are 1 || fail "the hand-over of an odd name opened a window of its own"

"$TOVALU_BIN" --new-instance >"$work/new-instance.log" 2>&1 &
keep_pid $!
wait_until 30 windows_are 2 || fail "--new-instance did not open a second player"

# A crash: the socket file stays, nobody answers on it.
kill -KILL "$first_pid"
wait "$first_pid" 2>/dev/null || true
[ -S "$XDG_RUNTIME_DIR/tovalu.sock" ] || fail "no socket file left behind to test with"
wait_until 20 windows_are 1 || fail "the killed player's window stayed"
start_player
wait_until 30 windows_are 2 || fail "no new player after the crash"
timeout 10 "$TOVALU_BIN" >"$work/third.log" 2>&1 || fail "no hand-over to the player that replaced the crashed one"
windows_are 2 || fail "a start after the crash opened a window of its own"
echo "PASS [$scenario]"
