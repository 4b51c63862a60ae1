#!/usr/bin/env bash
# With fast matching off, the match window opens and the clip is not yet playing.
SCENARIO=match-window
source "$(dirname "$0")/lib.sh"

clip="$work/media/episode 02.mkv"
make_clip "$clip" 3050a0 10
serve_episode "$clip" 10
set_pref fastMatch false
start_display
start_player "$clip"

wait_until 60 window_exists "弹幕匹配结果" || fail "the match window did not open"
image=$(shot match-window)
(($(count_in_window "$image" "#3050a0") < 200)) || fail "the clip plays before an episode was chosen"
echo "PASS [$scenario]"
