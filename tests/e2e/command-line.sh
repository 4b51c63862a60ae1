#!/usr/bin/env bash
# The command line is answered without a display: usage and version on standard output with
# exit 0, a mistyped option on standard error with exit 2, in the language the locale asks for.
# The preferences tool answers in the same language.
SCENARIO=command-line
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY

# Runs the player with no window system at all; its standard output and error land in files.
run_bare() {
  local code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$TOVALU_BIN" "$@" \
    >"$work/out" 2>"$work/err" || code=$?
  echo "$code"
}

for option in --help -h; do
  [ "$(LANGUAGE=en run_bare "$option")" = 0 ] || fail "$option did not exit 0: $(cat "$work/err")"
  grep -q '^Usage: tovalu' "$work/out" || fail "$option printed no English usage: $(cat "$work/out")"
  grep -q -- '--new-instance' "$work/out" || fail "the usage does not list --new-instance"
  [ ! -s "$work/err" ] || fail "$option wrote to standard error: $(cat "$work/err")"
done

[ "$(run_bare --version)" = 0 ] || fail "--version did not exit 0: $(cat "$work/err")"
grep -qx 'Tovalu [0-9][0-9.]*' "$work/out" || fail "--version printed: $(cat "$work/out")"

[ "$(LANGUAGE=en run_bare --fulscreen "$work/media")" = 2 ] || fail "an unknown option did not exit 2"
grep -q -- 'unknown option: --fulscreen' "$work/err" || fail "unknown option message: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "an unknown option wrote to standard output"

# LANGUAGE comes first, then LC_ALL, LC_MESSAGES and LANG; a Chinese locale keeps Chinese.
check_language() {
  local expected=$1
  shift
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "$@" "$TOVALU_BIN" --help >"$work/out" 2>&1 ||
    fail "--help under $* failed"
  grep -q "^$expected" "$work/out" || fail "under $*, --help began: $(head -n1 "$work/out")"
}
check_language '用法：tovalu' LANG=zh_CN.UTF-8
check_language '用法：tovalu' LANGUAGE=zh_TW:en LANG=en_US.UTF-8
check_language 'Usage: tovalu' LANGUAGE=en LANG=zh_CN.UTF-8
check_language 'Usage: tovalu' LC_ALL=C.UTF-8 LANG=zh_CN.UTF-8
check_language 'Usage: tovalu' LANG=de_DE.UTF-8
check_language 'Usage: tovalu' TOVALU_NOTHING=1

LANGUAGE=en "$PREFS_BIN" get nosuchkey 2>"$work/err" && fail "tovalu-prefs took an unknown key"
grep -q 'unknown setting: nosuchkey' "$work/err" || fail "tovalu-prefs in English said: $(cat "$work/err")"
LANGUAGE=zh_CN "$PREFS_BIN" get nosuchkey 2>"$work/err" && fail "tovalu-prefs took an unknown key"
grep -q '未知的设置项：nosuchkey' "$work/err" || fail "tovalu-prefs in Chinese said: $(cat "$work/err")"
LANGUAGE=en "$PREFS_BIN" --help | grep -q '^Usage:' || fail "tovalu-prefs --help is not in English"
echo "PASS [$scenario]"
