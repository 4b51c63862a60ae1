#!/usr/bin/env bash
# The watch position is saved on quit and the resume prompt appears on the next start; neither
# run prints debug lines.
SCENARIO=resume
source "$(dirname "$0")/lib.sh"

clip="$work/media/resume 01.mkv"
# Three seconds of one colour, then another: seeing the second means playback got past 3 s.
ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f lavfi -i "color=c=0x3050a0:s=640x360:r=25:d=3" -f lavfi -i "color=c=0xa05030:s=640x360:r=25:d=17" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:d=20" \
  -filter_complex "[0:v][1:v]concat=n=2:v=1:a=0[v]" -map "[v]" -map 2:a \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -t 20 -f matroska "$clip"
serve_episode "$clip" 20
start_display
start_player "$clip"

past_three_seconds() {
  local image
  image=$(shot first-run)
  (($(count_in_window "$image" "#a05030") > 20000))
}
wait_until 60 past_three_seconds || fail "playback did not get past three seconds"
quit_player
library=$(find "$XDG_DATA_HOME" -name library.db | head -n 1)
[[ -n $library ]] || fail "no library was made"
(($(sqlite3 "$library" "SELECT count(*) FROM watch_positions") > 0)) || fail "no watch history was saved on quit"
# The file's own row knows it was watched, and of which episode.
(($(sqlite3 "$library" "SELECT count(*) FROM files WHERE watched_at IS NOT NULL AND auto_match IS NOT NULL") > 0)) ||
  fail "the file's row does not show it was watched"

start_player "$clip"
prompt_shown() {
  local image w h x y
  image=$(shot second-run)
  read -r w h x y < <(window_geometry)
  # The prompt stands at the left edge, 150 points above the bottom: white text on a dark band.
  (($(count_color "$image" "#ffffff" "320x80+$x+$((y + h - 230))") > 60))
}
wait_until 60 prompt_shown || fail "the resume prompt did not appear"
# Two runs, a quit and a cache hit between them, and not one debug line on the terminal.
quit_player
if grep -E "player deinit|命中缓存" "$work/player.log" >&2; then
  fail "debug lines in the output of a normal run"
fi
echo "PASS [$scenario]"
