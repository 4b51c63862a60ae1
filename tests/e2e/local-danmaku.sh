#!/usr/bin/env bash
# A local danmaku file beside the clip plays beside the service's comments, as a second source.
SCENARIO=local-danmaku
source "$(dirname "$0")/lib.sh"

clip="$work/media/Ep 01.mkv"
make_clip "$clip" 3050a0 20
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<i>\n'
  for ((i = 0; i < 80; i++)); do
    printf '  <d p="%d.%02d,1,25,65280,0,0,0,%d">本地弹幕LOCAL%d</d>\n' $((i / 4)) $(((i % 4) * 25)) "$i" "$i"
  done
  printf '</i>\n'
} >"$work/media/Ep 01.xml"
serve_episode "$clip" 20
start_display
start_player "$clip"

wait_until 60 comments_on_screen local "#00ff00" || fail "the local danmaku are not on screen"
wait_until 30 comments_on_screen service "#ff00ff" || fail "the service's danmaku do not join the local ones"
echo "PASS [$scenario]"
