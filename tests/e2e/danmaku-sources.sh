#!/usr/bin/env bash
# A second danmaku source added while the episode plays: a file (handed to the running player
# as a second start would) whose green comments lie 30 s early, a share of them the episode's
# own. It shows at once; "自动对齐" finds +30 s, applied on the user's word; then its own
# comments come 30 s later, and those the episode also carries show once, in the episode's
# colour.
SCENARIO=danmaku-sources
source "$(dirname "$0")/lib.sh"

clip="$work/media/Ep 01.mkv"
make_clip "$clip" 3050a0 80
# The episode: magenta comments "弹幕测试ABCDEFG<i>" four a second over its first 60 s.
serve_episode "$clip" 60
# The file: the episode's comments of 40–60 s at 10–30 s, and 40 of its own at 0–10 s and at
# 35–45 s; the later ones land past the episode's once aligned.
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<i>\n'
  for ((i = 0; i < 40; i++)); do
    printf '  <d p="%d.%02d,1,25,65280">绿色独有GREEN%d</d>\n' $((i / 4)) $(((i % 4) * 25)) "$i"
    printf '  <d p="%d.%02d,1,25,65280">绿色独有LATE%d</d>\n' $((35 + i / 4)) $(((i % 4) * 25)) "$i"
  done
  for ((i = 160; i < 240; i++)); do
    printf '  <d p="%d.%02d,1,25,65280">弹幕测试ABCDEFG%d</d>\n' $((i / 4 - 30)) $(((i % 4) * 25)) "$i"
  done
  printf '</i>\n'
} >"$work/media/extra.xml"
# Lanes over the whole picture: with a quarter of it, the episode's four comments a second
# would take every lane, and another source's comments would be dropped for want of room.
set_pref danmakuStoreProportion 100
start_display
start_player "$clip"
wait_until 60 comments_on_screen episode "#ff00ff" || fail "the episode's danmaku are not on screen"

# Handed over like a file named on a second start: a source, not a video to open.
code=0
timeout 10 "$TOVALU_BIN" "$work/media/extra.xml" >"$work/second.log" 2>&1 || code=$?
[ "$code" = 0 ] || fail "handing over the danmaku file exited with $code"
wait_until 20 comments_on_screen added "#00ff00" || fail "the added source's danmaku do not show"

focus() {
  xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)" 2>/dev/null || true
}
focus
xdotool key --clearmodifiers ctrl+shift+d
xdotool key --clearmodifiers ctrl+shift+a
# Shown, and applied only on the user's word (the finding takes a moment on a worker: the
# word is given again until the log says it was applied).
applied() {
  xdotool key --clearmodifiers ctrl+Return
  grep -q "弹幕来源 2 对齐 +30.0 s" "$(find "$XDG_DATA_HOME" -name tovalu.log | head -n1)" 2>/dev/null
}
shot panel-aligned >/dev/null
wait_until 20 applied || fail "the alignment did not find +30 s"
xdotool key --clearmodifiers Escape

# Back to the start: the timeline below counts from here.
focus
for _ in 1 2 3 4 5 6 7 8; do xdotool key --clearmodifiers Left; done
start=$SECONDS
elapsed() { echo $((SECONDS - start)); }
green_early=0 green_own=0 green_late=0 magenta_late=0
while (($(elapsed) < 76)); do
  t=$(elapsed)
  image=$(shot "t$t")
  green=$(count_in_window "$image" "#00ff00" top)
  magenta=$(count_in_window "$image" "#ff00ff" top)
  # Where the unaligned file had its shared comments: nothing green once aligned.
  if ((t >= 16 && t <= 26 && green > 40)); then green_early=$((green_early + 1)); fi
  # Its own comments, 30 s later than in the file.
  if ((t >= 66 && t <= 74 && green > 40)); then green_own=$((green_own + 1)); fi
  # The shared ones, now on the episode's: shown once, in the episode's colour.
  if ((t >= 50 && t <= 58)); then
    ((green > 40)) && green_late=$((green_late + 1))
    ((magenta > 40)) && magenta_late=$((magenta_late + 1))
  fi
  sleep 0.5
done
((green_early == 0)) || fail "green danmaku showed at 16–26 s, where only the unaligned file had them"
((green_own > 0)) || fail "the file's own danmaku did not show at 66–74 s"
((magenta_late > 0)) || fail "the episode's danmaku did not show at 50–58 s"
((green_late == 0)) || fail "comments both sources carry showed twice at 50–58 s"
quit_player
echo "PASS [$scenario]"
