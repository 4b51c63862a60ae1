#!/usr/bin/env bash
# Both screenshots through their keys while the clip plays: the video's own size and colour in
# each, the danmaku's colour only in the one with danmaku; and the density curve over the
# slider, where the danmaku are, gone when its switch is off.
SCENARIO=screenshots
source "$(dirname "$0")/lib.sh"

clip="$work/media/Ep 01.mkv"
video="#3050a0"
danmaku="#ff00ff"
# 4:3 like the picture's place in the window at its first size: no bars above or below, so
# every danmaku on screen stands over the picture.
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=c=0x3050a0:s=640x480:r=25:d=40" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:d=40" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -t 40 -f matroska "$clip"
# Danmaku over the first twenty seconds only: the curve stands high on the left half.
serve_episode "$clip" 20
start_display
start_player "$clip"
wait_until 60 comments_on_screen service "$danmaku" || fail "the danmaku are not on screen"

pictures="$HOME/Pictures/Tovalu"
has_shots() { (($(find "$pictures" -maxdepth 1 -name '*.png' 2>/dev/null | wc -l) >= $1)); }
window=$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)
xdotool windowfocus --sync "$window" 2>/dev/null || true

xdotool key --clearmodifiers s
wait_until 20 has_shots 1 || fail "S saved no screenshot in $pictures"
plain=$(find "$pictures" -maxdepth 1 -name '*.png' | head -n1)
xdotool key --clearmodifiers shift+s
wait_until 20 has_shots 2 || fail "Shift+S saved no second screenshot"
with=$(find "$pictures" -maxdepth 1 -name '*.png' ! -path "$plain" | head -n1)
case $(basename "$plain") in 端到端测试*" 00.00."*.png) ;; *) fail "unexpected name: $plain" ;; esac

for file in "$plain" "$with"; do
  size=$(identify -format '%wx%h' "$file")
  [ "$size" = 640x480 ] || fail "$(basename "$file") is $size, not the video's 640x480"
  (($(count_color "$file" "$video") > 640 * 480 / 2)) || fail "$(basename "$file") lacks the video's colour"
done
in_plain=$(count_color "$plain" "$danmaku")
in_with=$(count_color "$with" "$danmaku")
((in_plain < 20)) || fail "the screenshot without danmaku shows $in_plain danmaku pixels"
((in_with > 200)) || fail "the screenshot with danmaku shows only $in_with danmaku pixels"

# The curve stands in the 28 points above the slider (2 points into the 72-point bar) while
# the bars show: over the busy left half it hides much of the picture's colour, over the
# quiet right half nothing.
strip() {
  local half=$1 w h x y
  read -r w h x y < <(window_geometry)
  local top=$((y + h - 72 + 2 - 24))
  local left=$x
  [ "$half" = right ] && left=$((x + w / 2 + 20))
  echo "$((w / 2 - 20))x16+$left+$top"
}
share_of_video() {
  local image=$1 half=$2 region
  region=$(strip "$half")
  local area=$((${region%%x*} * 16))
  echo $(($(count_color "$image" "$video" "$region") * 100 / area))
}
curve_shown() {
  xdotool mousemove --window "$window" 300 200 mousemove --window "$window" 310 210
  local image
  image=$(shot curve)
  (($(share_of_video "$image" left) < 60 && $(share_of_video "$image" right) > 90))
}
curve_gone() {
  xdotool mousemove --window "$window" 300 200 mousemove --window "$window" 320 220
  local image
  image=$(shot no-curve)
  (($(share_of_video "$image" left) > 90))
}
wait_until 20 curve_shown || fail "no density curve over the slider where the danmaku are"
set_pref danmakuDensityCurve false
wait_until 20 curve_gone || fail "the density curve stays with its switch off"
echo "PASS [$scenario]"
