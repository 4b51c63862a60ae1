#!/usr/bin/env bash
# The real player on a session bus of its own: while a clip plays the media-player interface
# says "Playing", and a PlayPause from another program over the bus pauses it.
SCENARIO=mpris
source "$(dirname "$0")/lib.sh"

bus_info="$work/bus"
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$bus_info.address" 4>"$bus_info.pid" \
  || fail "dbus-daemon did not start"
wait_until 10 test -s "$bus_info.pid" || fail "dbus-daemon gave no process id"
bus_pid=$(head -n1 "$bus_info.pid")
# The daemon forked away from this shell: cleanup() ends it by its own id.
keep_pid "$bus_pid"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$bus_info.address")

clip="$work/media/episode 07.mkv"
make_clip "$clip" 3050a0 30
serve_episode "$clip" 30
start_display
start_player "$clip"

player_property() {
  dbus-send --session --print-reply=literal --reply-timeout=2000 --dest=org.mpris.MediaPlayer2.tovalu \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2.Player "string:$1" 2>/dev/null | tr -s ' ' | sed 's/^ *variant *//'
}
status_is() { [ "$(player_property PlaybackStatus)" = "$1" ]; }

wait_until 60 status_is Playing || fail "the bus does not report Playing (it says: $(player_property PlaybackStatus))"
# A real wheel turn towards the hand over the picture: one volume step down, seen on the bus.
read -r w h x y < <(window_geometry)
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 5
volume_is() { [ "$(player_property Volume)" = "double $1" ]; }
wait_until 10 volume_is 0.95 || fail "the wheel did not turn the volume down (the bus says: $(player_property Volume))"

dbus-send --session --print-reply --reply-timeout=5000 --dest=org.mpris.MediaPlayer2.tovalu \
  /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player.PlayPause >/dev/null || fail "PlayPause was not answered"
wait_until 20 status_is Paused || fail "PlayPause did not pause (the bus says: $(player_property PlaybackStatus))"

title=$(player_property Metadata | tr '\n' ' ')
grep -q "xesam:title" <<<"$title" || fail "no title in the metadata: $title"
quit_player
# The volume is kept for the next start.
[ "$("$PREFS_BIN" get playerVolume)" = 95 ] || fail "the volume was not kept: $("$PREFS_BIN" get playerVolume)"
echo "PASS [$scenario]"
