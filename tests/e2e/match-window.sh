#!/usr/bin/env bash
# With fast matching off, the match window opens over the playing clip; with the player told
# to wait for the danmaku before playing, the clip waits for the choice instead.
SCENARIO=match-window
source "$(dirname "$0")/lib.sh"

clip="$work/media/episode 02.mkv"
make_clip "$clip" 3050a0 10
serve_episode "$clip" 10
set_pref fastMatch false
start_display
start_player "$clip"

wait_until 60 window_exists "弹幕匹配结果" || fail "the match window did not open"
playing() { (($(count_in_window "$(shot match-window)" "#3050a0") > 2000)); }
wait_until 20 playing || fail "the clip does not play under the match window"
quit_player

set_pref danmakuWaitBeforePlay true
start_player "$clip"
wait_until 60 window_exists "弹幕匹配结果" || fail "the match window did not open (waiting for the danmaku)"
image=$(shot match-window-waiting)
(($(count_in_window "$image" "#3050a0") < 200)) || fail "the clip plays before an episode was chosen"
echo "PASS [$scenario]"
