#!/usr/bin/env bash
# readme-test.sh README.md: runs the README's fenced ```sh blocks that follow a line
# "<!-- run -->", in order, in one shell on a fresh phone, with the programs of the build
# (TESSARO_BIN) first on the PATH. A command that fails fails the test; a line ending in
# "&" starts a program in the background (ended at the end). Lines `scripts/...` are the
# two set-up commands and are not run here (the test itself was built by them).
set -euo pipefail
readme=$(realpath "$1")
work=$(mktemp -d /tmp/tessaro-readme.XXXXXX)
export TESSARO_DEVICE=$work/device PATH="$TESSARO_BIN:$PATH"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
cd "$work"
script=$work/tour.sh
awk '
    /^<!-- run -->/ { armed = 1; next }
    armed && /^```sh/ { inside = 1; armed = 0; next }
    inside && /^```/ { inside = 0; next }
    inside { print }
' "$readme" | sed -e 's/[[:space:]]#.*$//' -e '/^[[:space:]]*$/d' -e '/^scripts\//d' >"$script"
[ -s "$script" ] || { echo "readme-test: no runnable block in $readme" >&2; exit 1; }
echo "readme-test: running $(wc -l <"$script") commands"
trap 'for p in $(jobs -p); do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
while IFS= read -r line; do
    echo "+ $line"
    if [[ $line == *"&" ]]; then
        eval "$line"
    else
        eval "$line" || { echo "readme-test: failed: $line" >&2; exit 1; }
    fi
done <"$script"
echo "readme-test: every README command ran"
