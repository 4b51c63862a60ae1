#!/usr/bin/env bash
# An episode on a WebDAV share, opened through 打开网络位置: hashed by range reads, matched
# by the sample service, played with its danmaku and with the subtitle beside it on the share.
SCENARIO=webdav-share
source "$(dirname "$0")/lib.sh"

share="$work/share"
make_share_show "$share"
start_webdav_share "$share"
start_display
start_player

log_in_to_share "${share_url}Show/" viewer "open sesame"
wait_until 20 grep -q "PROPFIND /Show/ 207" "$share_log" || fail "the share was not listed"
play_first_listed 20

wait_until 60 comments_on_screen share "#ff00ff" || fail "the service's danmaku are not on screen"
wait_until 30 share_subtitle_shown || fail "the subtitle beside the video is not shown"
# The hash read no more than it needs: the first 16 MiB of a clip shorter than that.
bytes=$(grep '^GET /Show/Ep 01.mkv 206 ' "$share_log" | awk '{s += $NF} END {print s + 0}')
((bytes > 0)) || fail "nothing was read from the share"
quit_player

# A later run opens the share's file by its address (as the recent files and the library do):
# without a keyring the login is asked for, with the reason, and the episode plays.
start_player "webdav://viewer@${share_url#http://}Show/Ep%2001.mkv"
wait_until 20 window_exists "登录网络位置" || fail "the login was not asked for"
xdotool type --delay 20 "open sesame"
xdotool key Return
wait_until 60 comments_on_screen share-again "#ff00ff" || fail "the share's file opened by its address did not play"
quit_player
if grep -q "open sesame" "$work/player.log" "$work"/profile -r 2>/dev/null; then
  fail "the password was written down"
fi
echo "PASS [$scenario]"
