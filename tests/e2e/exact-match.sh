#!/usr/bin/env bash
# An exact match plays the clip with the service's danmaku on screen.
SCENARIO=exact-match
source "$(dirname "$0")/lib.sh"

clip="$work/media/第01话 exact.mkv"
make_clip "$clip" 3050a0 20
serve_episode "$clip" 20
start_display
start_player "$clip"

picture_and_danmaku() {
  local image
  image=$(shot playing)
  (($(count_in_window "$image" "#3050a0") > 20000)) && (($(count_in_window "$image" "#ff00ff" top) > 40))
}
wait_until 60 picture_and_danmaku || fail "no picture with magenta danmaku on screen"
echo "PASS [$scenario]"
