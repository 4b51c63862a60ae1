#!/usr/bin/env bash
# Every way the service misbehaves, one row each: the clip plays at once, an error says what
# happened within the request's deadline (after the picture, never before it), nothing of the
# answer is cached, and Ctrl+Q quits within a second, also while a request hangs. Rows run three at a time, each with a display,
# a profile and a service of its own.
#
# Without arguments the script runs every row; with a row's fields it runs that row.

# mode          request  what the error says (_ a blank)  when to quit
rows=(
  "http500Html   comment  HTTP_500                         after-error"
  "nonJson       comment  HTTP_200                         after-error"
  "jsonArray     comment  不是一个_JSON_对象               after-error"
  "successFalse  comment  服务暂时不可用                   after-error"
  "errorCode     comment  服务暂时不可用                   after-error"
  "truncatedBody comment  没有答完就断开了连接             after-error"
  # The answer trickles in for a minute: cut off by the 30 s deadline of a comment download.
  "trickle       comment  没有在_30_秒内答完               after-error"
  # Silence ends with the 10 s transfer time-out, before any deadline.
  "noAnswer      comment  10_秒没有传来任何数据            after-error"
  "http500Html   match    HTTP_500                         after-error"
  # Quitting must not wait for a request that hangs, whichever it is.
  "noAnswer      match    -                                while-hanging"
  "trickle       comment  -                                while-hanging"
)

if [ $# -eq 0 ]; then
  set -uo pipefail
  parallel=${E2E_FAULT_PARALLEL:-3}
  declare -A running=()
  failed=0
  reap() {
    local pid
    wait -n -p pid || failed=1
    unset "running[$pid]"
  }
  for row in "${rows[@]}"; do
    while ((${#running[@]} >= parallel)); do reap; done
    # shellcheck disable=SC2086
    bash "$0" $row &
    running[$!]=1
  done
  while ((${#running[@]} > 0)); do reap; done
  exit $failed
fi

mode=$1 request=$2 expected=${3//_/ } quit=$4
SCENARIO=service-faults-$mode-$request-$quit
source "$(dirname "$0")/lib.sh"

case $request in
  match) deadline=15 path=/api/v2/match ;;
  comment) deadline=30 path=/api/v2/comment/4242 ;;
esac

clip="$work/media/第02话 fault.mkv"
make_clip "$clip" 3050a0 40
serve_episode "$clip" 40 --fault "$mode" --fault-on "$request"
start_display
start_player "$clip"
log="$XDG_DATA_HOME/tovalu/logs/tovalu.log"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Ctrl+Q, then a bounded wait for the process to end. It takes 0.3–0.9 s (mostly libVLC
# stopping the clip), printed below; the bound is 3 s so that a loaded machine does not fail
# the row, and still far below the 10 s and 30 s a hanging request would hold a quit that
# waited for it.
quit_promptly() {
  local id started elapsed
  id=$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+q
  # Counted from the key's arrival: xdotool itself may start slowly on a busy machine.
  started=$(now_ms)
  timeout $((5 * time_scale)) tail --pid="$player_pid" -s 0.05 -f /dev/null ||
    fail "the player did not quit within $((5 * time_scale)) s of Ctrl+Q"
  elapsed=$(($(now_ms) - started))
  echo "[$scenario] quit ${elapsed} ms after Ctrl+Q"
  ((elapsed <= 3000 * time_scale)) || fail "the player took ${elapsed} ms to quit after Ctrl+Q"
}

request_seen() { grep -q "request: [A-Z]* $path\$" "$work/service.log"; }
wait_until 60 request_seen || fail "the player never asked for $path"
asked=$(now_ms)

playing() { (($(count_in_window "$(shot playing)" "#3050a0") > 2000)); }

if [ "$quit" = while-hanging ]; then
  # The picture does not wait for the request that hangs.
  wait_until 20 playing || fail "the clip did not play while the request hung"
  quit_promptly
  echo "PASS [$scenario]"
  exit 0
fi

error_shown() { grep -qF "[HUD] 弹幕加载失败：" "$log" 2>/dev/null; }
wait_until $((deadline + 10)) error_shown || fail "no error was shown"
waited=$(($(now_ms) - asked))
line=$(grep -F "[HUD] 弹幕加载失败：" "$log" | head -n1)
echo "[$scenario] error after ${waited} ms: ${line#*\[HUD\] }"
# The polls above are 0.2 s apart; a second covers them.
((waited <= (deadline + 1) * 1000)) || fail "the error came ${waited} ms after the request, past the ${deadline} s deadline"
grep -qF "$expected" <<<"$line" || fail "the error does not say \"$expected\": $line"
# The picture came first: playback began before the error was told.
began_at=$(grep -n "开始播放 " "$log" | head -n1 | cut -d: -f1)
error_at=$(grep -nF "[HUD] 弹幕加载失败：" "$log" | head -n1 | cut -d: -f1)
[ -n "$began_at" ] && ((began_at < error_at)) || fail "the error came before playback began"

wait_until 20 playing || fail "the clip did not play"

quit_promptly
cached=$(find "$XDG_CACHE_HOME" -path '*/4242/*' -type f)
[ -z "$cached" ] || fail "the failed answer was cached: $cached"
echo "PASS [$scenario]"
