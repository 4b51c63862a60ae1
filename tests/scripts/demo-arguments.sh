#!/usr/bin/env bash
# The demo hands the player its sample episode and whatever the user added, and never the
# build folder it was given. Stand-ins replace the player, the sample service and the
# preferences tool; the player's stand-in records its arguments.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fake_build="$work/build dir"
mkdir -p "$fake_build"/src "$fake_build"/tools/{sample-service,prefs} "$fake_build/demo"
cat >"$fake_build/src/tovalu" <<STUB
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$work/player-arguments"
STUB
cat >"$fake_build/tools/sample-service/tovalu-sample-service" <<'STUB'
#!/usr/bin/env bash
echo "sample service: listening on http://127.0.0.1:4321"
exec sleep 60
STUB
printf '#!/usr/bin/env bash\nexit 0\n' >"$fake_build/tools/prefs/tovalu-prefs"
chmod +x "$fake_build"/src/tovalu "$fake_build"/tools/*/*
# An episode already made: the demo does not generate it again.
echo episode >"$fake_build/demo/sample-episode-01.mkv"
episode="$fake_build/demo/sample-episode-01.mkv"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The way run.sh calls it, with no file and then with one.
"$repo/scripts/demo" "$fake_build" >/dev/null
[ "$(cat "$work/player-arguments")" = "$episode" ] ||
  fail "the player got: $(tr '\n' '|' <"$work/player-arguments")"

"$repo/scripts/demo" "$fake_build" "/videos/extra.mkv" >/dev/null
expected=$(printf '%s\n%s' "/videos/extra.mkv" "$episode")
[ "$(cat "$work/player-arguments")" = "$expected" ] ||
  fail "the player got: $(tr '\n' '|' <"$work/player-arguments")"
echo "PASS demo-arguments"
