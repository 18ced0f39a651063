#!/usr/bin/env bash
# The demo world as a user gets it. render_demo_speed_x: how many times faster than real time
# vellisca-render renders ten minutes of it (best of three). time_to_first_sound: from starting
# vellisca on it with an empty configuration to the first sound at a PulseAudio null sink of
# our own (median of three).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELLISCA_BENCH_BUILD:-$root/build-bench}
demo="$root/examples/Demo.vellisca"
# shellcheck source=scripts/scratch.sh source-path=SCRIPTDIR/..
source "$root/scripts/scratch.sh"

best=0
for run in 1 2 3; do
    # Every run writes a new file: replacing the last run's would add the removal of 230 MB.
    rm -f "$tmp/demo.wav"
    start=$(date +%s.%N)
    "$build/vellisca-render" "$demo" -o "$tmp/demo.wav" --duration 600 >/dev/null
    end=$(date +%s.%N)
    best=$(awk -v b="$best" -v s="$start" -v e="$end" 'BEGIN { x = 600 / (e - s); print (x > b ? x : b) }')
done
rm -f "$tmp/demo.wav"
printf 'render_demo_speed_x: %.0f x\n' "$best"

mkdir -p "$tmp/pulse-runtime" "$tmp/pulse-state" "$tmp/pulse-config"
chmod 700 "$tmp/pulse-runtime"
export PULSE_SERVER="unix:$tmp/pulse.socket"
XDG_RUNTIME_DIR="$tmp/pulse-runtime" XDG_CONFIG_HOME="$tmp/pulse-config" PULSE_RUNTIME_PATH="$tmp/pulse-runtime" \
PULSE_STATE_PATH="$tmp/pulse-state" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=stderr --log-level=error -L "module-null-sink sink_name=bench rate=48000" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$tmp/pulse.socket" &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done

times=()
for run in 1 2 3; do
    mkdir -p "$tmp/app$run/run" "$tmp/app$run/config" "$tmp/app$run/cache"
    chmod 700 "$tmp/app$run/run"
    parec --device=bench.monitor --raw --format=s16le --rate=48000 --channels=2 --latency-msec=5 >"$tmp/rec$run.raw" &
    rec=$!
    while [ "$(stat -c %s "$tmp/rec$run.raw")" -lt 19200 ]; do sleep 0.01; done
    offset=$(stat -c %s "$tmp/rec$run.raw")
    XDG_RUNTIME_DIR="$tmp/app$run/run" XDG_CONFIG_HOME="$tmp/app$run/config" XDG_CACHE_HOME="$tmp/app$run/cache" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=pulseaudio \
        "$build/vellisca" "$demo" >/dev/null 2>&1 &
    app=$!
    sleep 4
    kill -TERM "$app"; wait "$app" || true
    kill "$rec"; wait "$rec" 2>/dev/null || true
    times+=("$(python3 - "$tmp/rec$run.raw" "$offset" <<'PY'
import array, sys
data = open(sys.argv[1], 'rb').read()[int(sys.argv[2]) // 4 * 4:]
s = array.array('h', data)
for i, v in enumerate(s):
    if abs(v) > 33:   # -60 dBFS
        print("%.0f" % (i // 2 / 48.0)); break
else:
    print("nan")
PY
)")
done
printf 'time_to_first_sound: %s ms\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)"
