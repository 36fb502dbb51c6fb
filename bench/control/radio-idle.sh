#!/usr/bin/env bash
# CPU and memory of the running radio on a headless phone, each over SECONDS (default 10):
# playing; off in front (its animation still turns, 5 frames a second); and off behind
# another program (the shell demo of the tests), when nothing of it moves. Prints percent of
# one core and the resident set.
#   bench/control/radio-idle.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${TESSARO_BIN:-$here/build/default/bin}
seconds=${1:-10}
dev=$(mktemp -d /tmp/radio-idle.XXXXXX)
trap 'kill -9 $pid 2>/dev/null || true; rm -rf "$dev"' EXIT
export TESSARO_DEVICE=$dev SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
tick=$(getconf CLK_TCK)
"$bin/tessaro" >/dev/null 2>&1 & pid=$!
"$bin/tessaro-phone" wait-window "FM Radio" --timeout 10000 >/dev/null

cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
rss() { awk '/^VmRSS/ {print $2 " kB"}' "/proc/$pid/status"; }
measure() {
    sleep 1
    local a b
    a=$(cpu); sleep "$seconds"; b=$(cpu)
    awk -v d=$((b - a)) -v t="$tick" -v s="$seconds" -v what="$1" -v rss="$(rss)" \
        'BEGIN { printf "%-28s %6.3f %% of a core   RSS %s\n", what, 100 * d / t / s, rss }'
}

"$bin/tessaro-phone" send on >/dev/null
measure "playing"
"$bin/tessaro-phone" send off >/dev/null
measure "radio off, in front"
"$bin/shelldemo" >/dev/null 2>&1 & demo=$!
"$bin/tessaro-phone" wait-window ShellDemo --timeout 10000 >/dev/null
measure "idle, radio off"
kill $demo 2>/dev/null || true
"$bin/tessaro-phone" send close >/dev/null
