#!/usr/bin/env bash
# Firmware upload of a 1 MiB image (2,048 blocks of 512 bytes) to one
# simulated device, against a bare socket loop doing the same round trips.
# Needs root (the lab).
#
#   bench/firmware_upload.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
rounds="${2:-3}"
cmake --build "$build" --target kelvarion-devicesim kelvarion-uploadbench >/dev/null
exec "$root/scripts/lab" --no-trace --sim "$build/bin/kelvarion-devicesim" \
    --fleet "$root/bench/fleets/firmware-upload.json" -- \
    "$build/bin/kelvarion-uploadbench" "$rounds"
