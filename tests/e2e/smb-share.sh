#!/usr/bin/env bash
# An episode on an SMB share (Samba's smbd), opened through 打开网络位置 with its smb://
# address: hashed through libsmbclient, matched by the sample service, played with its danmaku
# and with the subtitle beside it on the share. smbd serves only as root: skipped otherwise.
SCENARIO=smb-share
source "$(dirname "$0")/lib.sh"
can_serve_smb || { echo "SKIP [$scenario]: smbd needs root and /usr/sbin/smbd"; exit 77; }

share="$work/share"
mkdir -p "$share/Show"
clip="$share/Show/Ep 01.mkv"
make_clip "$clip" 203060 20
printf '1\n00:00:00,000 --> 00:00:20,000\nSUBTITLE FROM THE SHARE\n' >"$share/Show/Ep 01.srt"
make_clip "$share/Show/Ep 02.mkv" 206020 5
chmod -R a+rX "$share"
serve_episode "$clip" 20
start_smb_share "$share"
start_display
start_player

xdotool key --clearmodifiers ctrl+l
wait_until 20 window_exists "打开网络位置" || fail "the network location dialog did not open"
xdotool type --delay 20 "${smb_url}Show/"
xdotool key Tab
xdotool type --delay 20 www-data
xdotool key Tab
xdotool type --delay 20 "open sesame"
xdotool key Return
# The listing puts the first video in front of the keyboard; Return plays it.
sleep_until_listed() { ! window_exists "打开网络位置" || { xdotool key Return; false; }; }
wait_until 30 sleep_until_listed || fail "the dialog did not play the chosen video"

wait_until 60 comments_on_screen share "#ff00ff" || fail "the service's danmaku are not on screen"
subtitle_shown() {
  local image w h x y
  image=$(shot subtitle)
  read -r w h x y < <(window_geometry)
  (($(count_color "$image" "#ffffff" "${w}x$((h / 4))+$x+$((y + h * 3 / 4))") > 40))
}
wait_until 30 subtitle_shown || fail "the subtitle beside the video is not shown"
quit_player
if grep -q "open sesame" "$work/player.log" "$work"/profile -r 2>/dev/null; then
  fail "the password was written down"
fi
echo "PASS [$scenario]"
