#!/usr/bin/env bash
# The media library from a clean profile: a folder of clips named like releases (two series, one
# with a second season, and a file the service does not know) is scanned and matched in the
# background, grouped by anime in episode order, with a picture of each episode shown; an
# episode played from the library with the rest of its series comes back, at the end of the
# play list, to the library with its progress.
SCENARIO=library
source "$(dirname "$0")/lib.sh"
export QT_LOGGING_RULES="tovalu.library.debug=true"

mkdir -p "$work/media/星海旅人" "$work/media/星海旅人 S2" "$work/media/月下行者" "$work/media/misc"
first="$work/media/星海旅人/[Sub] 星海旅人 - 01 [1080p].mkv"
second="$work/media/星海旅人/[Sub] 星海旅人 - 02 [1080p].mkv"
season="$work/media/星海旅人 S2/[Sub] 星海旅人 S2 - 01 [1080p].mkv"
make_clip "$second" 30a050 3
make_clip "$first" 3050a0 3
make_clip "$season" a05030 3
moon="$work/media/月下行者/[Other] Moonwalker - 01 (BD 1080p).mkv"
make_clip "$moon" 50a030 3
make_clip "$work/media/misc/holiday clip.mkv" 808080 3

episode() {
  local id=$1 anime_id=$2 anime=$3 title=$4 clip=$5
  printf '{"episodeId": %d, "animeId": %d, "animeTitle": "%s", "episodeTitle": "%s",' "$id" "$anime_id" "$anime" "$title"
  printf ' "type": "tvseries", "typeDescription": "TV动画", "fileHashes": ["%s"], "fileNames": [],' "$(file_hash "$clip")"
  printf ' "comments": [{"cid": %d, "p": "0.50,1,16711935,[e2e]u1", "m": "弹幕"}]}' "$id"
}
{
  printf '{"episodes": ['
  episode 100101 1001 "星海旅人" "第1话 出航" "$first"
  printf ','
  episode 100102 1001 "星海旅人" "第2话 灯塔" "$second"
  printf ','
  episode 110101 1101 "星海旅人 第二季" "第1话 归航" "$season"
  printf ','
  episode 120101 1201 "月下行者" "第1话 满月" "$moon"
  printf ']}\n'
} >"$work/catalogue.json"
start_service "$work/catalogue.json"
set_pref host "$service_url"
set_pref checkUpdate false
set_pref libraryFolders "[\"$work/media\"]"

start_display
start_player

# Grouped by the service's anime, in episode order, the unknown file under its folder's title.
grouped() {
  grep -q "matched 星海旅人 | 第1话 出航 (new) | 第2话 灯塔 (new)$" "$work/player.log" &&
    grep -q "matched 星海旅人 第二季 | 第1话 归航 (new)$" "$work/player.log" &&
    grep -q "matched 月下行者 | 第1话 满月 (new)$" "$work/player.log" &&
    grep -q "unmatched holiday clip | holiday clip (new)$" "$work/player.log"
}
wait_until 60 grouped || fail "the library did not group the clips by their matches"
shot grouped >/dev/null

# The library shows (its dark ground). Left goes to the series, Home to the first (the matched
# ones come first), Enter to its episodes and Enter plays the first one not watched.
library_shown() { (($(count_in_window "$(shot "$1")" "#17191d") > 100000)); }
library_shown library-start || fail "the library is not shown at start"
# The episodes in sight get their pictures, decoded once into the cache folder.
thumbnails() { (($(find "$XDG_CACHE_HOME" -path '*thumbnails/*.jpg' | wc -l) >= 2)); }
wait_until 30 thumbnails || fail "the library made no episode pictures"
# …and draws them: the first episode's colour in its row (a small frame, not the player's picture).
pictured() { (($(count_in_window "$(shot library-thumbnails)" "#3050a0") > 2000)); }
wait_until 20 pictured || fail "the library does not show the episode pictures"
id=$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key --clearmodifiers Left Home Return Return
first_playing() { (($(count_in_window "$(shot playing)" "#3050a0") > 20000)); }
wait_until 30 first_playing || fail "the first episode did not play from the library"

# Both episodes play, and at the end of the play list the library comes back with them watched.
watched() {
  grep -q "matched 星海旅人 | 第1话 出航 (watched) | 第2话 灯塔 (watched)$" "$work/player.log"
}
wait_until 60 watched || fail "the library did not show the episodes watched"
wait_until 20 library_shown library-back || fail "the library did not come back after playback"
library=$(find "$XDG_DATA_HOME" -name library.db | head -n 1)
(($(sqlite3 "$library" "SELECT count(*) FROM library_items WHERE watched = 1") == 2)) ||
  fail "the library database does not keep the episodes watched"
quit_player
echo "PASS [$scenario]"
