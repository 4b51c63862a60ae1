#!/usr/bin/env bash
# Bottom danmaku stand above a subtitle line while it is shown, and print over it once the
# danmaku panel's "防挡字幕" is switched off. The bottom 15 % of the picture is not left out
# (subtitleSafeArea off), so that only the subtitle's band keeps them off it.
SCENARIO=subtitle-band
source "$(dirname "$0")/lib.sh"

clip="$work/media/Ep 01.mkv"
make_clip "$clip" 203040 60
# One white line of subtitle over the whole clip, drawn by libVLC into the picture.
printf '1\n00:00:00,000 --> 00:01:00,000\nSUBTITLE LINE SUBTITLE LINE\n' >"$work/media/Ep 01.srt"
# Bottom danmaku (mode 4) in pure green, two a second, each standing a few seconds.
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<i>\n'
  for ((i = 0; i < 120; i++)); do
    printf '  <d p="%d.%02d,4,25,65280,0,0,0,%d">底部弹幕BOTTOM%d</d>\n' $((i / 2)) $(((i % 2) * 50)) "$i" "$i"
  done
  printf '</i>\n'
} >"$work/media/Ep 01.xml"
serve_episode "$clip" 1
set_pref subtitleSafeArea false
start_display
start_player "$clip"

# The rows (window y) in which at least `least` pixels of the screenshot lie within 12 % of
# the colour, in the window's lower half, one a line.
rows_of() {
  local image=$1 color=$2 least=$3
  local w h x y
  read -r w h x y < <(window_geometry)
  convert "$image" -crop "${w}x$((h / 2))+$x+$((y + h / 2))" +repage -fuzz 12% -fill black +opaque "$color" \
    -fill white -opaque "$color" -colorspace gray -filter box -resize "1x$((h / 2))!" txt:- |
    awk -F'[,:() ]+' -v w="$w" -v least="$least" -v top="$((h / 2))" \
      'NR > 1 && $5 * w / 255 >= least { print $2 + top }'
}

# Sets sub_top (the subtitle's top row) and green_bottom (the lowest row of bottom danmaku)
# from a fresh screenshot; false until both are found.
measure() {
  local image
  image=$(shot "$1")
  sub_top=$(rows_of "$image" "#ffffff" 8 | head -n1)
  green_bottom=$(rows_of "$image" "#00ff00" 8 | tail -n1)
  [ -n "$sub_top" ] && [ -n "$green_bottom" ]
}

# The pointer away from the window, so that the control bar hides and only the picture shows.
xdotool mousemove 0 0
above() { measure above && ((green_bottom < sub_top)); }
wait_until $((60 * time_scale)) above || fail "bottom danmaku (lowest row ${green_bottom:-none}) not above the subtitle (top row ${sub_top:-none})"
echo "subtitle from row $sub_top, bottom danmaku down to row $green_bottom"
# It holds while they come and go, shot after shot.
for n in 1 2 3 4 5 6; do
  measure "above-$n" || fail "the subtitle or the bottom danmaku left the picture"
  ((green_bottom < sub_top)) || fail "a bottom danmaku (row $green_bottom) reached the subtitle (row $sub_top)"
done

# Switched off while it plays: the next bottom danmaku stand on the picture's bottom, over the line.
set_pref danmakuAvoidSubtitles false
over() { measure over && ((green_bottom >= sub_top)); }
wait_until $((30 * time_scale)) over || fail "with the switch off, bottom danmaku (row $green_bottom) stay above the subtitle (row $sub_top)"
echo "PASS [$scenario]"
