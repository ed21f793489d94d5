#!/usr/bin/env bash
# Installs what is missing, builds and starts the workbench (offline
# simulator unless an emulator port is chosen at start-up).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)"
if [ -x "$BUILD_DIR/workbench/workbench51" ]; then
  exec "$BUILD_DIR/workbench/workbench51" "$@"
fi
exec "$BUILD_DIR/tools/wb51/wb51" --help
