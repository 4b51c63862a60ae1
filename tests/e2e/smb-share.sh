#!/usr/bin/env bash
# An episode on an SMB share (Samba's smbd), opened through 打开网络位置 with its smb://
# address: hashed through libsmbclient, matched by the sample service, played with its danmaku
# and with the subtitle beside it on the share. smbd serves only as root: skipped otherwise.
SCENARIO=smb-share
source "$(dirname "$0")/lib.sh"
can_serve_smb || { echo "SKIP [$scenario]: smbd needs root and /usr/sbin/smbd"; exit 77; }

share="$work/share"
make_share_show "$share"
start_smb_share "$share"
start_display
start_player

log_in_to_share "${smb_url}Show/" www-data "open sesame"
play_first_listed 30

wait_until 60 comments_on_screen share "#ff00ff" || fail "the service's danmaku are not on screen"
wait_until 30 share_subtitle_shown || fail "the subtitle beside the video is not shown"
quit_player
if grep -q "open sesame" "$work/player.log" "$work"/profile -r 2>/dev/null; then
  fail "the password was written down"
fi
echo "PASS [$scenario]"
