#!/usr/bin/env bash
# With the service unreachable, the error is shown and nothing plays.
SCENARIO=unreachable
source "$(dirname "$0")/lib.sh"

clip="$work/media/episode 03.mkv"
make_clip "$clip" 3050a0 10
# Nothing listens on the discard port of the loopback address: the connection is refused.
set_pref host "http://127.0.0.1:9"
start_display
start_player "$clip"

error_shown() {
  local image
  image=$(shot error)
  (($(count_in_window "$image" "#a9261c") > 400))
}
wait_until 60 error_shown || fail "no error message on screen"
image=$(shot after-error)
(($(count_in_window "$image" "#3050a0") < 200)) || fail "the clip plays although matching failed"
quit_player
grep -q "根据文件返回匹配的结果 请求失败: " "$XDG_DATA_HOME"/tovalu/logs/tovalu.log ||
  fail "the request failure was not logged"
echo "PASS [$scenario]"
