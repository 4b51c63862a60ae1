# Shared steps of the end-to-end runs: a fresh profile, a private X display, the sample
# service, the real player, screenshots and colour counts. Sourced by each scenario.
set -euo pipefail

: "${TOVALU_BIN:?}" "${SAMPLE_SERVICE_BIN:?}" "${PREFS_BIN:?}" "${E2E_WORK:?}"

scenario=${SCENARIO:-e2e}
work="$E2E_WORK/$scenario"
rm -rf "$work"
mkdir -p "$work"/profile/{home,data,config,cache} "$work/media"
# The player's socket lives here: a short path of its own, since socket paths are limited to
# about a hundred bytes and the work folder may lie deep.
runtime_dir=$(mktemp -d /tmp/tovalu-e2e-runtime.XXXXXX)
chmod 700 "$runtime_dir"
export HOME="$work/profile/home" XDG_DATA_HOME="$work/profile/data" \
  XDG_CONFIG_HOME="$work/profile/config" XDG_CACHE_HOME="$work/profile/cache" \
  XDG_RUNTIME_DIR="$runtime_dir"
unset QT_QPA_PLATFORM
# Off the user's session bus; a scenario about the bus starts one of its own.
unset DBUS_SESSION_BUS_ADDRESS
# The scenarios look for the Chinese texts; those about the language set their own.
unset LC_ALL LC_MESSAGES
export LANGUAGE=zh_CN

# Bounds on how fast something must happen are multiplied by this: a sanitizer build runs
# two to three times slower and checks for leaks on the way out (scripts/asan-test sets it).
time_scale=${E2E_TIME_SCALE:-1}

# The processes a scenario started, ended when it ends. An id is only ended while it is still
# the process that was started: one that exited long ago may have been given to another
# process since (ids wrap at pid_max, soon on a busy machine), such as the X server of
# another scenario running beside this one, which would lose its display.
pids=()
declare -A pid_started=()
# When a process started (clock ticks after boot), empty when it is gone.
started_at() { awk '{ sub(/^.*\) /, ""); print $20 }' "/proc/$1/stat" 2>/dev/null || true; }
# Records a process for the end of the scenario (one this shell did not start, too).
keep_pid() {
  pids+=("$1")
  pid_started[$1]=$(started_at "$1")
}
still_ours() {
  local pid=$1 now
  now=$(started_at "$pid")
  [ -n "$now" ] || return 1
  if [ -n "${pid_started[$pid]:-}" ]; then
    [ "$now" = "${pid_started[$pid]}" ]
  else
    # Added without keep_pid: ours only while it is this shell's child.
    [ "$(awk '{ sub(/^.*\) /, ""); print $2 }' "/proc/$pid/stat" 2>/dev/null)" = "$$" ]
  fi
}
cleanup() {
  local status=$? pid
  for pid in "${pids[@]}"; do
    if still_ours "$pid"; then kill "$pid" 2>/dev/null || true; fi
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$runtime_dir"
  # Under the sanitizers a program reports a fault or a leak and may still exit as if all
  # were well: a report in any program's output fails the scenario.
  if ((status == 0)) && grep -lE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$work"/*.log >/dev/null 2>&1; then
    echo "FAIL [$scenario]: a sanitizer reported a fault" >&2
    grep -hE -A30 "ERROR: (Address|Leak)Sanitizer|runtime error:" "$work"/*.log | head -n 60 >&2
    exit 1
  fi
}
trap cleanup EXIT

fail() {
  echo "FAIL [$scenario]: $*" >&2
  if [ -f "$work/player.log" ]; then
    echo "--- player output" >&2
    tail -n 40 "$work/player.log" >&2
  fi
  exit 1
}

# Polls a condition (a command) every 0.2 s until it holds or the bound (seconds) passes.
wait_until() {
  local bound=$1
  shift
  local deadline=$((SECONDS + bound))
  while ((SECONDS < deadline)); do
    if "$@"; then return 0; fi
    sleep 0.2
  done
  "$@"
}

start_display() {
  local fdfile="$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fdfile" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  keep_pid "$xvfb_pid"
  # The number comes with its line end once the server listens.
  wait_until 20 grep -q '^[0-9][0-9]*$' "$fdfile" || fail "Xvfb did not start"
  export DISPLAY=":$(tr -d '\n' <"$fdfile")"
  wait_until 10 display_answers || fail "Xvfb named $DISPLAY but does not answer there"
}

# True while this scenario's X server runs and answers; says why not otherwise.
display_answers() {
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb of $DISPLAY is gone: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')" >&2
    return 1
  fi
  xdotool getdisplaygeometry >/dev/null 2>&1
}

# A clip of a solid colour (RRGGBB) and the given seconds, with sound.
make_clip() {
  local out=$1 color=$2 seconds=$3
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "color=c=0x$color:s=640x360:r=25:d=$seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:d=$seconds" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -t "$seconds" -f matroska "$out"
}

file_hash() { head -c 16777216 "$1" | md5sum | cut -d' ' -f1; }

# A catalogue with one episode known by the clip's hash and name; every comment has the
# given colour (decimal 0xRRGGBB) and stands in the first `seconds` seconds, several a second.
make_catalogue() {
  local hash=$1 name=$2 color=$3 seconds=$4
  local i
  printf '{"episodes": [{"episodeId": 4242, "animeId": 42, "animeTitle": "端到端测试",'
  printf ' "episodeTitle": "第1话", "type": "tvseries", "typeDescription": "TV动画",'
  printf ' "fileHashes": ["%s"], "fileNames": ["%s"], "comments": [' "$hash" "$name"
  for ((i = 0; i < seconds * 4; i++)); do
    ((i > 0)) && printf ','
    printf '{"cid": %d, "p": "%d.%02d,1,%d,[e2e]u%d", "m": "弹幕测试ABCDEFG%d"}' \
      $((i + 1)) $((i / 4)) $(((i % 4) * 25)) "$color" "$i" "$i"
  done
  printf ']}]}\n'
}

# Extra arguments go to the service (a fault mode, for example).
start_service() {
  local catalogue=$1
  shift
  "$SAMPLE_SERVICE_BIN" --catalogue "$catalogue" --port 0 "$@" >"$work/service.log" 2>&1 &
  keep_pid $!
  wait_until 20 grep -q "listening on" "$work/service.log" || fail "the sample service did not start"
  service_url=$(sed -n 's|.*listening on \(http://127.0.0.1:[0-9]*\).*|\1|p' "$work/service.log" | head -n1)
}

# Serves the clip as an episode of the sample service, with magenta comments over its first
# `seconds` seconds, and points the player at the service. Extra arguments go to the service.
serve_episode() {
  local clip=$1 seconds=$2
  shift 2
  make_catalogue "$(file_hash "$clip")" "$(basename "$clip")" 16711935 "$seconds" >"$work/catalogue.json"
  start_service "$work/catalogue.json" "$@"
  set_pref host "$service_url"
}

set_pref() { "$PREFS_BIN" set "$1" "$2" >/dev/null || fail "tovalu-prefs set $1 $2"; }

start_player() {
  # Appended: what an earlier run of the scenario printed is still checked at the end.
  "$TOVALU_BIN" "$@" >>"$work/player.log" 2>&1 &
  player_pid=$!
  keep_pid "$player_pid"
  wait_until 30 main_window_id || {
    display_answers || fail "the display was lost before the main window appeared"
    fail "the main window did not appear"
  }
}

main_window_id() { xdotool search --onlyvisible --name '(^| — )Tovalu$' 2>/dev/null | head -n1 | grep -q .; }
main_window_count() { xdotool search --onlyvisible --name '(^| — )Tovalu$' 2>/dev/null | wc -l; }
window_exists() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

shot() {
  local out="$work/$1.png"
  import -display "$DISPLAY" -window root "$out" 2>/dev/null || fail "screenshot failed"
  echo "$out"
}

# How many pixels of the screenshot lie within 12 % of the colour (#RRGGBB), in the region
# WxH+X+Y of the main window (the whole window when no region is given).
count_color() {
  local image=$1 color=$2 region=${3:-}
  local crop=()
  [ -n "$region" ] && crop=(-crop "$region" +repage)
  convert "$image" "${crop[@]}" -fuzz 12% -fill black +opaque "$color" -fill white -opaque "$color" \
    -format "%[fx:round(mean*w*h)]" info:
}

# The main window's geometry as "W H X Y".
window_geometry() {
  local id
  id=$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$WIDTH $HEIGHT $X $Y"
}

# Counts the colour in the window's upper region, where danmaku run.
count_in_window() {
  local image=$1 color=$2 part=${3:-whole}
  local w h x y
  read -r w h x y < <(window_geometry)
  case $part in
    top) count_color "$image" "$color" "${w}x$((h * 2 / 5))+$x+$y" ;;
    *) count_color "$image" "$color" "${w}x${h}+$x+$y" ;;
  esac
}

# True when a fresh screenshot (named NAME) shows comments of COLOUR (#RRGGBB) in the top of
# the window, where the scrolling ones run.
comments_on_screen() {
  local name=$1 color=$2
  (($(count_in_window "$(shot "$name")" "$color" top) > 40))
}

quit_player() {
  local id
  id=$(xdotool search --onlyvisible --name '(^| — )Tovalu$' | head -n1)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+q
  wait_until 20 bash -c "! kill -0 $player_pid 2>/dev/null" || fail "the player did not quit on Ctrl+Q"
}

# The show folder the share scenarios play: episode 1 (20 s, known to the sample service) with
# a subtitle beside it, and a short episode 2 after it, readable by the servers' users.
make_share_show() {
  local share=$1
  mkdir -p "$share/Show"
  make_clip "$share/Show/Ep 01.mkv" 203060 20
  printf '1\n00:00:00,000 --> 00:00:20,000\nSUBTITLE FROM THE SHARE\n' >"$share/Show/Ep 01.srt"
  make_clip "$share/Show/Ep 02.mkv" 206020 5
  chmod -R a+rX "$share"
  serve_episode "$share/Show/Ep 01.mkv" 20
}

# 打开网络位置 filled in as a user does: ADDRESS, USER, PASSWORD, then 连接.
log_in_to_share() {
  xdotool key --clearmodifiers ctrl+l
  wait_until 20 window_exists "打开网络位置" || fail "the network location dialog did not open"
  xdotool type --delay 20 "$1"
  xdotool key Tab
  xdotool type --delay 20 "$2"
  xdotool key Tab
  xdotool type --delay 20 "$3"
  xdotool key Return
}

# The listing puts the first video in front of the keyboard; Return plays it, and the dialog
# goes.
play_first_listed() {
  listed_and_played() { ! window_exists "打开网络位置" || { xdotool key Return; false; }; }
  wait_until "$1" listed_and_played || fail "the dialog did not play the chosen video"
}

# The subtitle beside the video: white text in the lower quarter of the window.
share_subtitle_shown() {
  local image w h x y
  image=$(shot subtitle)
  read -r w h x y < <(window_geometry)
  (($(count_color "$image" "#ffffff" "${w}x$((h / 4))+$x+$((y + h * 3 / 4))") > 40))
}

# Serves the folder as a WebDAV share (Apache's mod_dav) on 127.0.0.1 behind a Basic login
# (user "viewer", password "open sesame"); sets share_url (http://127.0.0.1:PORT/) and
# share_log (each GET with the bytes of its body).
start_webdav_share() {
  local folder=$1 dir="$work/webdav" port modules=/usr/lib/apache2/modules
  mkdir -p "$dir"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  printf 'viewer:{SHA}%s\n' "$(printf '%s' 'open sesame' | openssl dgst -binary -sha1 | base64)" >"$dir/users"
  chmod 755 "$work" "$dir" "$folder"
  chmod 644 "$dir/users"
  {
    for m in mpm_event authz_core authn_core authn_file authz_user auth_basic dav dav_fs; do
      echo "LoadModule ${m}_module $modules/mod_$m.so"
    done
    echo "ServerRoot \"$dir\""
    echo "ServerName 127.0.0.1"
    echo "Listen 127.0.0.1:$port"
    echo "PidFile \"$dir/httpd.pid\""
    echo "DefaultRuntimeDir \"$dir\""
    echo "Mutex file:$dir default"
    echo "ErrorLog \"$dir/error.log\""
    echo 'LogFormat "%m %U %>s %B" counted'
    echo "CustomLog \"$dir/access.log\" counted"
    echo "DocumentRoot \"$folder\""
    echo "<Directory \"$folder\">"
    echo "  Dav On"
    echo "  AuthType Basic"
    echo "  AuthName \"share\""
    echo "  AuthUserFile \"$dir/users\""
    echo "  Require valid-user"
    echo "</Directory>"
    if [ "$(id -u)" = 0 ]; then echo "User www-data"; echo "Group www-data"; fi
  } >"$dir/httpd.conf"
  /usr/sbin/apache2 -f "$dir/httpd.conf" -DFOREGROUND >"$work/webdav.log" 2>&1 &
  keep_pid $!
  wait_until 20 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null || fail "the WebDAV share did not start"
  share_url="http://127.0.0.1:$port/"
  share_log="$dir/access.log"
}

# The folder as an SMB share (Samba's smbd on loopback, SMB2 or later) named "share", user
# www-data with the password "open sesame"; its address in smb_url (smb://127.0.0.1:port/share/).
# smbd serves only as root: a scenario checks can_serve_smb first.
can_serve_smb() { [ -x /usr/sbin/smbd ] && [ "$(id -u)" = 0 ]; }
start_smb_share() {
  local folder=$1 dir="$work/smb" port
  mkdir -p "$dir/state"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  chmod 755 "$work" "$folder"
  cat >"$dir/smb.conf" <<CONF
[global]
  smb ports = $port
  bind interfaces only = yes
  interfaces = 127.0.0.1
  pid directory = $dir/state
  lock directory = $dir/state
  state directory = $dir/state
  cache directory = $dir/state
  private dir = $dir/state
  ncalrpc dir = $dir/state/ncalrpc
  log file = $dir/state/log.%m
  passdb backend = tdbsam:$dir/state/passdb.tdb
  server min protocol = SMB2
  disable netbios = yes
  map to guest = never
  server role = standalone server
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
[share]
  path = $folder
  read only = yes
  valid users = www-data
CONF
  printf 'open sesame\nopen sesame\n' | smbpasswd -c "$dir/smb.conf" -a -s www-data >"$work/smbpasswd.log" 2>&1 ||
    fail "smbpasswd failed: $(cat "$work/smbpasswd.log")"
  /usr/sbin/smbd -F -s "$dir/smb.conf" --debug-stdout >"$work/smbd.log" 2>&1 &
  pids+=($!)
  wait_until 20 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null || fail "the SMB share did not start"
  smb_url="smb://127.0.0.1:$port/share/"
}
