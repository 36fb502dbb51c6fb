#!/usr/bin/env bash
# The main screen of the running radio on a headless phone, end to end through the phone's
# console:
#  - a tap on a preset until the program has handled it and repainted the new frequency
#    (tessaro-phone tap returns then), alternating two presets, against a tap on the
#    background that changes nothing (the console's own round trip);
#  - CPU and memory of the program over SECONDS (default 10) while the animation timer
#    runs (the window has the focus; the radio plays).
# Prints medians in ms and percent of one core.
#   bench/mainscreen/main-screen.sh [SECONDS] [TAPS]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${TESSARO_BIN:-$here/build/default/bin}
seconds=${1:-10}
taps=${2:-40}
dev=$(mktemp -d /tmp/main-screen.XXXXXX)
trap 'kill -9 $pid 2>/dev/null || true; rm -rf "$dev"' EXIT
export TESSARO_DEVICE=$dev SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
phone="$bin/tessaro-phone"

mkdir -p "$dev/fs/Windows"
printf "%s" "<?xml version='1.0'?><ChannelList><Channel><Frequency>8810</Frequency><Preset>-1</Preset><PresetIndex>1</PresetIndex><Note>CLASSIC</Note></Channel><Channel><Frequency>9500</Frequency><Preset>-1</Preset><PresetIndex>2</PresetIndex><Note>CITY FM</Note></Channel></ChannelList>" \
    > "$dev/fs/Windows/Tessaro_Europe1.xml"
"$bin/tessaro" >/dev/null 2>&1 & pid=$!
"$phone" wait-window "FM Radio" --timeout 10000 >/dev/null

# Median wall time in ms of TAPS taps alternating between (X1, Y) and (X2, Y).
median_tap_ms() {
    local i x t0 t1
    for ((i = 0; i < taps; i++)); do
        x=$1; ((i % 2)) && x=$2
        t0=$(date +%s%N)
        "$phone" tap "$x" "$3" >/dev/null
        t1=$(date +%s%N)
        echo $(((t1 - t0) / 1000))
    done | sort -n | awk '{ a[NR] = $1 } END { printf "%.2f", a[int((NR + 1) / 2)] / 1000 }'
}
preset=$(median_tap_ms 40 120 290)   # presets 1 and 2
blank=$(median_tap_ms 200 200 100)   # the display, where a tap changes nothing
printf "%-44s %8s ms\n" "tap on a preset to the new frequency painted" "$preset"
printf "%-44s %8s ms\n" "tap on the background (console round trip)" "$blank"

tick=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
rss() { awk '/^VmRSS/ {print $2 " kB"}' "/proc/$pid/status"; }
sleep 1
a=$(cpu); sleep "$seconds"; b=$(cpu)
awk -v d=$((b - a)) -v t="$tick" -v s="$seconds" -v rss="$(rss)" \
    'BEGIN { printf "%-28s %6.3f %% of a core   RSS %s\n", "animating, playing", 100 * d / t / s, rss }'
"$phone" send close >/dev/null
