#!/usr/bin/env bash
# One short solid-colour clip per container and codec a user meets, played one after another
# from one play list: each shows its colour on screen while it plays. Two clips of 1440x1080
# with 4:3 pixels (one Matroska, one transport stream) show at 16:9; their top half has one
# colour and their bottom half another, so that the picture's height comes from its top half
# even when the control bar covers its bottom edge.
SCENARIO=containers
source "$(dirname "$0")/lib.sh"

media=$work/media
seconds=4
tone=(-f lavfi -i "sine=frequency=440:sample_rate=48000:d=$seconds")
h264=(-c:v libx264 -preset ultrafast -pix_fmt yuv420p)
encode() {
  local out=$1 colour=$2
  shift 2
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=c=0x$colour:s=640x360:r=25:d=$seconds" \
    "${tone[@]}" -t "$seconds" "$@" "$out" || fail "ffmpeg could not make $(basename "$out")"
}

# name, colour (RRGGBB), encoder options. The colours lie far apart, and away from the error
# message's red.
names=() colours=()
clip() {
  local name=$1 colour=$2
  shift 2
  encode "$media/$name" "$colour" "$@"
  names+=("$name")
  colours+=("$colour")
}
clip "01 h264.mp4" 2060c0 "${h264[@]}" -c:a aac
clip "02 h264.mkv" 20a040 "${h264[@]}" -c:a aac
clip "03 h264-10bit.mkv" e08020 -c:v libx264 -preset ultrafast -pix_fmt yuv420p10le -c:a aac
clip "04 hevc.mkv" 8040c0 -c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p -c:a aac
clip "05 vp9.webm" 20b0b0 -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 200k -c:a libopus
clip "06 mpeg4.avi" d0d030 -c:v mpeg4 -q:v 4 -c:a mp2
clip "07 wmv2.wmv" 60a0ff -c:v wmv2 -q:v 4 -c:a wmav2
clip "08 flv1.flv" a0e060 -c:v flv -q:v 4 -c:a libmp3lame -ar 44100
clip "09 h264.ts" 3050a0 "${h264[@]}" -c:a aac
clip "10 mpeg2.ts" e060a0 -c:v mpeg2video -q:v 4 -c:a mp2
clip "11 h264.m2ts" 40d0a0 "${h264[@]}" -c:a aac -f mpegts -mpegts_m2ts_mode 1

# 1440x1080 with a pixel aspect of 4:3: top half one colour, bottom half another.
top=f0a040 bottom=4060f0
anamorphic() {
  local out=$1
  shift
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "color=c=0x$top:s=1440x1080:r=25:d=$seconds,drawbox=x=0:y=540:w=1440:h=540:color=0x$bottom:t=fill,setsar=4/3" \
    "${tone[@]}" -t "$seconds" "${h264[@]}" -c:a aac "$@" "$out" || fail "ffmpeg could not make $(basename "$out")"
}
anamorphic "$media/12 anamorphic.mkv"
anamorphic "$media/13 anamorphic.ts"
wide=("12 anamorphic.mkv" "13 anamorphic.ts")

# Nothing listens there: matching fails at once and each clip plays without danmaku.
set_pref host "http://127.0.0.1:9"
start_display
start_player "$media"/*
read -r w h x y < <(window_geometry)
region="${w}x${h}+$x+$y"

title() { xdotool getwindowname "$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)" 2>/dev/null; }
# The clip's colour covers a fifth of the window at least while the title names the clip.
shows() {
  local name=$1 colour=$2 image
  [[ $(title) == *"$name"* ]] || return 1
  image=$(shot "$name")
  (($(count_color "$image" "#$colour" "$region") > w * h / 5))
}

for i in "${!names[@]}"; do
  wait_until $((seconds + 12)) shows "${names[i]}" "${colours[i]}" ||
    fail "${names[i]} did not show its colour #${colours[i]} (last screenshot: $work/${names[i]}.png)"
done

# The colour's bounding box in the window, as "width height" (nothing found: "0 0").
colour_box() {
  convert "$1" -crop "$region" +repage -fuzz 12% -fill black +opaque "#$2" -fill white -opaque "#$2" \
    -format "%@" info: | sed -n 's/^\([0-9]*\)x\([0-9]*\)+.*/\1 \2/p'
}
for name in "${wide[@]}"; do
  aspect_is_wide() {
    local image box_w=0 box_h=0
    [[ $(title) == *"$name"* ]] || return 1
    image=$(shot "$name")
    read -r box_w box_h < <(colour_box "$image" "$top")
    ((box_h > 20)) || return 1
    echo "$name: top half ${box_w}x${box_h}" >>"$work/aspects"
    # Width over the whole height (twice the top half's): 16:9 = 1.78, 4:3 would be 1.33.
    ((box_w * 1000 / (2 * box_h) >= 1700 && box_w * 1000 / (2 * box_h) <= 1860))
  }
  wait_until $((seconds + 12)) aspect_is_wide ||
    fail "$name does not show at 16:9: $(tail -n1 "$work/aspects" 2>/dev/null)"
done
quit_player
echo "PASS [$scenario]"
