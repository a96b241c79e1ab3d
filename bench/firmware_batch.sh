#!/usr/bin/env bash
# Firmware upload of a 1 MiB image (2,048 blocks of 512 bytes) to 50
# simulated devices through kelvarion-cli, at --parallel 8 and 50, against
# one device's upload in the same run. Runs inside the lab (scripts/bench
# starts it there). Prints "figure KEY VALUE" lines per round.
#
#   bench/firmware_batch.sh CLI ROUNDS
set -euo pipefail
cli=$1
rounds=${2:-1}
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarion-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
unset KELVARION_KEY KELVARION_HEX_KEY

# 2,048 blocks of 512 bytes, each "0200" and its bytes in hexadecimal.
block="0200$(head -c 512 /dev/zero | od -An -v -tx1 | tr -d ' \n')"
for ((i = 0; i < 2048; i++)); do printf '%s' "$block"; done >"$work/image.orvu"

# Wall seconds, CPU seconds and peak resident kB of one run. The lab's
# devices answer at once: one second of quiet ends each run's scan, where
# the default four would weigh on the batch (a full scan) and hardly on the
# one device (found, the scan ends).
measure() {
    local name=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$work/$name.time" "$cli" "$@" --quiet --timeout 1 \
        >"$work/$name.out" 2>"$work/$name.err" || {
        echo "bench: $name exited $? :" >&2
        cat "$work/$name.out" "$work/$name.err" >&2
    }
    read -r wall user sys peak <"$work/$name.time"
    echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $peak"
}

for ((round = 1; round <= rounds; round++)); do
    read -r one_wall _ _ < <(measure one firmware BATCH-001 "$work/image.orvu")
    echo "figure batch.one_s $one_wall"
    for parallel in 8 50; do
        read -r wall cpu peak < <(measure "p$parallel" firmware --type Orvu-Batch "$work/image.orvu" \
            --parallel "$parallel")
        echo "figure batch.p$parallel.wall_s $wall"
        echo "figure batch.p$parallel.cpu_s $cpu"
        echo "figure batch.p$parallel.peak_mb $(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
        echo "figure batch.p$parallel.ratio $(awk -v w="$wall" -v o="$one_wall" 'BEGIN { print w / o }')"
    done
done
