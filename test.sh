#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# Extra arguments go to ctest (for example: ./test.sh -R Store).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps

build_dir=${TOVALU_BUILD_DIR:-build}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

cmake -S . -B "$build_dir" -G Ninja -DWERROR=$werror ${TOVALU_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
