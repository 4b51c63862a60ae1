#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it.
#   ./run.sh [FILE|FOLDER]...   open the player (with the given videos)
#   ./run.sh demo               a sample episode with danmaku from a local sample service
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps

build_dir=${TOVALU_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"

if [ "${1:-}" = "demo" ]; then
  shift
  exec ./scripts/demo "$build_dir" "$@"
fi

if [ ! -x "$build_dir/src/tovalu" ]; then
  echo "run.sh: the player is not built yet; the libraries and tools are in $build_dir"
  exit 0
fi
exec "$build_dir/src/tovalu" "$@"
