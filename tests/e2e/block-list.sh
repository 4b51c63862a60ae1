#!/usr/bin/env bash
# The block list, set with the preferences tool before the start, keeps the comments it blocks
# off the screen while the others run: each kind of comment has a colour of its own, all of
# them in the same seconds, so a blocked one that got through would show beside the others.
SCENARIO=block-list
source "$(dirname "$0")/lib.sh"

clip="$work/media/Ep 01.mkv"
make_clip "$clip" 404040 20
# Four comments a second for 20 s, in turn: an ordinary one (green), one with a blocked word
# in full-width letters (red), one whose text matches a blocked pattern (yellow) and an
# ordinary text from a blocked sender (blue).
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<i>\n'
  for ((i = 0; i < 80; i++)); do
    t="$((i / 4)).$(((i % 4) * 25))"
    case $((i % 4)) in
      0) printf '  <d p="%s,1,25,65280,0,0,u%d,%d">正常弹幕OK%d</d>\n' "$t" "$i" "$i" "$i" ;;
      1) printf '  <d p="%s,1,25,16711680,0,0,u%d,%d">前方ＳＰＯＩＬＥＲ%d</d>\n' "$t" "$i" "$i" "$i" ;;
      2) printf '  <d p="%s,1,25,16776960,0,0,u%d,%d">广告%d</d>\n' "$t" "$i" "$i" "$((1000 + i))" ;;
      3) printf '  <d p="%s,1,25,255,0,0,spam1,%d">正常弹幕NO%d</d>\n' "$t" "$i" "$i" ;;
    esac
  done
  printf '</i>\n'
} >"$work/media/Ep 01.xml"

# A rule list with an invalid pattern is refused whole, and stores nothing.
"$PREFS_BIN" set danmakuBlockList '["spoiler", "/(unclosed/"]' 2>"$work/refused" && fail "an invalid pattern was stored"
grep -q '正则表达式无效' "$work/refused" || fail "the refusal does not say the pattern is invalid: $(cat "$work/refused")"
[ "$("$PREFS_BIN" get danmakuBlockList)" = "[]" ] || fail "the refused list left something stored"
set_pref danmakuBlockList '["spoiler", "/^广告\\d+$/", "user:spam1"]'
# The episode's magenta comments (four a second) show beside the file's as a source of their
# own, ahead of the file's in each second: in the default quarter of the picture they take
# every lane, and the file's green ones are dropped for want of room, so that a shot may find
# none of them. Lanes over the whole picture leave room for both.
set_pref danmakuStoreProportion 100

serve_episode "$clip" 20
start_display
start_player "$clip"

wait_until 60 comments_on_screen allowed "#00ff00" || fail "the comments nobody blocks are not on screen"
for n in 1 2 3 4 5; do
  image=$(shot "check-$n")
  green=$(count_in_window "$image" "#00ff00" top)
  ((green > 40)) || fail "shot $n: the comments nobody blocks left the screen ($green)"
  for color in "#ff0000:a blocked word" "#ffff00:a blocked pattern" "#0000ff:a blocked sender"; do
    count=$(count_in_window "$image" "${color%%:*}")
    ((count < 10)) || fail "shot $n: comments with ${color#*:} are on screen ($count pixels of ${color%%:*})"
  done
done
echo "PASS [$scenario]"
