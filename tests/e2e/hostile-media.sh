#!/usr/bin/env bash
# Files libVLC cannot play, or cannot even open, in one play list: each gives an error or
# gives way to the next item within 10 s, and the window keeps repainting. Then special files
# (a FIFO, a socket, a link to /dev/zero, a folder) named like videos and companions. The player runs
# without the root privilege to read past permissions, so that a folder made unreadable is.
SCENARIO=hostile-media
source "$(dirname "$0")/lib.sh"

media=$work/media
mkdir -p "$media/later"
# A moving picture, so that two looks at a playing item differ.
make_moving_clip() {
  local out=$1 seconds=$2
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "testsrc2=s=320x180:r=25:d=$seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:d=$seconds" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -t "$seconds" -f matroska "$out"
}
make_moving_clip "$media/01 start.mkv" 6
: >"$media/02 zero.mkv"
head -c 300000 /dev/urandom >"$media/03 random.mkv"
make_moving_clip "$work/whole.mkv" 8
head -c $(($(stat -c %s "$work/whole.mkv") / 2)) "$work/whole.mkv" >"$media/04 truncated.mkv"
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=48000:d=3" \
  -c:a aac -f matroska "$media/05 audio.mkv"
make_moving_clip "$media/06 moving.mkv" 12
make_moving_clip "$media/later/07 locked.mkv" 4
make_moving_clip "$media/later/08 locked.mkv" 4

# Items in play order, with how long each may take before an error names it or a later item
# shows: the hostile ones 10 s, the playing ones their length and 10 s.
items=("01 start" "02 zero" "03 random" "04 truncated" "05 audio" "06 moving" "07 locked" "08 locked")
bounds=(30 16 10 10 10 13 22 10)

set_pref host "http://127.0.0.1:9"
start_display
TOVALU_BIN_REAL=$TOVALU_BIN
TOVALU_BIN=$work/unprivileged
cat >"$TOVALU_BIN" <<SCRIPT
#!/bin/sh
exec setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search \
  -- "$TOVALU_BIN_REAL" "\$@"
SCRIPT
chmod +x "$TOVALU_BIN"
start_player "$media/"{01,02,03,04,05,06}*.mkv "$media/later/"*.mkv
log="$XDG_DATA_HOME/tovalu/logs/tovalu.log"

trap 'chmod 755 "$media/later"; cleanup' EXIT

title() { xdotool getwindowname "$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)" 2>/dev/null; }
# The first item at or after index k that the window title or an error names, or nothing.
reached() {
  local k=$1 shown errors j
  shown=$(title)
  echo "$SECONDS $shown" >>"$work/titles"
  errors=$(grep -F "[HUD]" "$log" 2>/dev/null || true)
  for ((j = k; j < ${#items[@]}; j++)); do
    if [[ $shown == *"${items[j]}"* ]] || grep -qF "${items[j]}" <<<"$errors"; then
      return 0
    fi
  done
  return 1
}

for k in "${!items[@]}"; do
  wait_until "${bounds[k]}" reached "$k" || fail "nothing named \"${items[k]}\" or a later item in ${bounds[k]} s"
  # The later folder becomes unreadable while the first item plays.
  if ((k == 0)); then chmod 000 "$media/later"; fi
  if [ "${items[k]}" = "06 moving" ]; then
    wait_until 10 eval '[[ $(title) == *"06 moving"* ]]' || fail "the moving clip did not play"
    read -r w h x y < <(window_geometry)
    first=$(convert "$(shot repaint-1)" -crop "${w}x${h}+$x+$y" +repage rgb:- | md5sum)
    differs() { [ "$(convert "$(shot repaint-2)" -crop "${w}x${h}+$x+$y" +repage rgb:- | md5sum)" != "$first" ]; }
    wait_until 5 differs || fail "the window did not repaint while a clip played"
  fi
done

for name in "02 zero" "03 random"; do
  grep -qF "[HUD] 无法播放 $name.mkv" "$log" || fail "no error named $name.mkv"
done
grep -F "[HUD]" "$log" | grep -F "07 locked" | grep -qF "没有读取权限" ||
  fail "the unreadable item's error does not give the reason: $(grep -F '[HUD]' "$log" | tail -n3)"

# Special files named like videos and like a clip's danmaku and subtitle files, handed to the
# running player: none is waited on, the clip after them plays, and Ctrl+Q still quits.
special=$work/special
mkdir -p "$special"
mkfifo "$special/f.mkv" "$special/09 after.xml" "$special/09 after.srt"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$special/s.mkv"
ln -s /dev/zero "$special/z.mkv"
mkdir "$special/d.mkv"
make_moving_clip "$special/09 after.mkv" 12
"$TOVALU_BIN" "$special/"{f,s,z,d}.mkv "$special/09 after.mkv" >>"$work/player.log" 2>&1 ||
  fail "the special files were not handed over"
wait_until 20 eval '[[ $(title) == *"09 after"* ]]' || fail "the clip after the special files did not play"
grep -qF "f.mkv”：不是普通文件" "$work/player.log" || fail "the FIFO was not refused by name"
quit_player
echo "PASS [$scenario]"
