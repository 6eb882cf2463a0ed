#!/usr/bin/env bash
# Installs what is missing, builds and starts analyst on a demo data directory.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
DEMO="${TARVO_DEMO_DIR:-$PWD/build/demo-data}"
[ -f "$DEMO/tarvo.sqlite" ] || ./build/src/tarvo demo "$DEMO"
exec ./build/src/analyst --data "$DEMO" "$@"
