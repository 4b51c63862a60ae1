#!/usr/bin/env bash
# A block pattern that backtracks without end ("(a+)+$") over a dense local file of the comment
# it runs away on: the window keeps playing the other comments, the runaway ones are blocked,
# and Ctrl+Q quits at once. Before, each second of video spent seconds in the pattern, none of
# those comments was blocked, and the quit waited for the blocked-comment count.
SCENARIO=runaway-rule
source "$(dirname "$0")/lib.sh"

clip="$work/media/Ep 01.mkv"
make_clip "$clip" 404040 20
# Over 20 s: 2,500 red comments a second of "a" x 30 + "!" (some with an "a" after the "!",
# which the pattern matches although its first try runs away), and four green ordinary ones.
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<i>\n'
  awk 'BEGIN {
    a = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    for (i = 0; i < 50000; i++) {
      printf "  <d p=\"%d.%03d,1,25,16711680,0,0,u%d,%d\">%s!%s</d>\n", i / 2500, i % 1000, i, i, a, (i % 7 ? "" : "a")
    }
    for (i = 0; i < 80; i++) {
      printf "  <d p=\"%d.%02d,1,25,65280,0,0,v%d,%d\">正常弹幕OK%d</d>\n", i / 4, (i % 4) * 25, i, 60000 + i, i
    }
  }'
  printf '</i>\n'
} >"$work/media/Ep 01.xml"
set_pref danmakuBlockList '["/(a+)+$/"]'

serve_episode "$clip" 20
start_display
start_player "$clip"

wait_until 60 comments_on_screen allowed "#00ff00" || fail "the ordinary comments are not on screen"
for n in 1 2 3; do
  image=$(shot "check-$n")
  ((($(count_in_window "$image" "#00ff00" top)) > 40)) || fail "shot $n: the ordinary comments left the screen"
  count=$(count_in_window "$image" "#ff0000")
  ((count < 10)) || fail "shot $n: comments the pattern runs away on are on screen ($count red pixels)"
done

started=$SECONDS
quit_player
((SECONDS - started <= 3 * time_scale)) || fail "Ctrl+Q took $((SECONDS - started)) s"
echo "PASS [$scenario]"
