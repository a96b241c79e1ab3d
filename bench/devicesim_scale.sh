#!/usr/bin/env bash
# How fast one kelvarion-devicesim process answers an identify broadcast and
# multicast from 2,000 devices on one lab segment. Needs root (the lab).
#
#   bench/devicesim_scale.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target kelvarion-devicesim devicesim_scale >/dev/null
exec "$root/scripts/lab" --no-trace --sim "$build/bin/kelvarion-devicesim" \
    --fleet "$root/sim/fleets/scale-2000.json" -- \
    "$build/bin/devicesim_scale" --expect 2000 --rounds 5
