#!/usr/bin/env bash
# With the service unreachable, the video still plays, the error says why it has no danmaku, and
# a note in the control bar keeps saying so after the message has gone.
SCENARIO=unreachable
source "$(dirname "$0")/lib.sh"

clip="$work/media/episode 03.mkv"
make_clip "$clip" 3050a0 10
# Nothing listens on the discard port of the loopback address: the connection is refused.
set_pref host "http://127.0.0.1:9"
start_display
start_player "$clip"

# The error message and the playing clip may show one after the other: note each as it is seen.
seen_error=0 seen_playing=0
both_seen() {
  local image
  image=$(shot watch)
  (($(count_in_window "$image" "#a9261c") > 400)) && seen_error=1
  (($(count_in_window "$image" "#3050a0") > 2000)) && seen_playing=1
  ((seen_error && seen_playing))
}
wait_until 60 both_seen ||
  fail "matching failed and the clip did not play ($seen_playing) or no error showed ($seen_error)"

# The message goes by itself; the note in the control bar that danmaku are missing stays.
note_left() {
  local image w h x y
  image=$(shot note)
  read -r w h x y < <(window_geometry)
  # The pointer over the picture brings the bars back.
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) mousemove $((x + w / 2 + 5)) $((y + h / 2))
  (($(count_in_window "$image" "#a9261c") < 100)) &&
    (($(count_color "$image" "#ffc14d" "${w}x90+$x+$((y + h - 90))") > 60))
}
wait_until $((30 * time_scale)) note_left || fail "no note of the missing danmaku once the message had gone"
quit_player
grep -q "根据文件返回匹配的结果 请求失败: " "$XDG_DATA_HOME"/tovalu/logs/tovalu.log ||
  fail "the request failure was not logged"
echo "PASS [$scenario]"
