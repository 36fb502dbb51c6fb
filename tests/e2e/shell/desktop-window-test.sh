#!/usr/bin/env bash
# The radio's and the check tool's windows on a real X server (Xvfb, 1366x768, no window
# manager) driven with the mouse and keys through xdotool: the window lies on the screen
# in both orientations, a click on a drawn button acts on it before and after a resize,
# the scale of a resize is remembered, Esc and the wheel work, the titles name each
# program. Every wait is bounded and looks for the event it checks.
set -euo pipefail
bin=${TESSARO_BIN:?}
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup"; exit 1; }
done
work=$(mktemp -d /tmp/desktop-window.XXXXXX)
export TESSARO_DEVICE=$work/device
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
phone="$bin/tessaro-phone"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 9 -screen 0 1366x768x24 -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

fail() { echo "FAIL: $*"; exit 1; }
# Runs the check until it succeeds, for up to ten seconds.
wait_until() {
    for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
    fail "timed out waiting for: $*"
}
window_of() { xdotool search --onlyvisible --name "^$1\$" | head -1; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
lies_on_screen() {
    geometry "$1"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1366 ] && [ $((Y + HEIGHT)) -le 768 ]
}
# The window's move and resize reach the X server as two requests: waits for both.
on_screen() {
    for _ in $(seq 200); do lies_on_screen "$1" && return 0; sleep 0.05; done
    fail "window at ${X},${Y} ${WIDTH}x${HEIGHT} is not wholly on the 1366x768 screen"
}
is_landscape() { geometry "$1"; [ "$WIDTH" -gt "$HEIGHT" ]; }
is_portrait() { geometry "$1"; [ "$HEIGHT" -gt "$WIDTH" ]; }
has_size() { geometry "$1"; [ "$WIDTH" -eq "$2" ] && [ "$HEIGHT" -eq "$3" ]; }
# Clicks the phone's screen pixel (PX, PY) through the window's letterbox, with the
# screen SW x SH pixels large.
click_phone() {
    local wid=$1 px=$2 py=$3 sw=$4 sh=$5 x y
    geometry "$wid"
    read -r x y < <(awk -v W="$WIDTH" -v H="$HEIGHT" -v sw="$sw" -v sh="$sh" -v px="$px" -v py="$py" 'BEGIN {
        s = W / sw; if (H / sh < s) s = H / sh
        pw = int(sw * s + 0.5); ph = int(sh * s + 0.5)
        printf "%d %d\n", int((W - pw) / 2 + (px + 0.5) * s), int((H - ph) / 2 + (py + 0.5) * s) }')
    xdotool mousemove --window "$wid" "$x" "$y" click 1
}
reg_is() { "$phone" reg get HKLM 'System\State\Velmora\Tessaro' "$1" | grep -q "= $2 "; }
tuned_to() { "$phone" tuner | grep -q "^frequency: $1 "; }
screen_has() { "$phone" screen | grep -q "$1"; }
screen_lacks() { ! "$phone" screen | grep -q "$1"; }

start_radio() {
    "$bin/tessaro" >"$work/radio.log" 2>&1 &
    radio=$!
    pids+=($radio)
    "$phone" wait-window "FM Radio" --timeout 10000 >/dev/null
    wait_until window_of "FM Radio"
    wid=$(window_of "FM Radio")
}
stop_radio() {
    "$phone" send close >/dev/null
    "$phone" wait-window "FM Radio" --gone --timeout 10000 >/dev/null
    wait "$radio" || true
}

echo "--- opens fitted and centred, titled and with its icon"
start_radio
on_screen "$wid"
has_size "$wid" 420 700 || fail "expected the 1.75 scale of a 768-pixel screen, got ${WIDTH}x${HEIGHT}"
[ "$X" -eq 473 ] && [ "$Y" -eq 34 ] || fail "not centred: ${X},${Y}"
xprop -id "$wid" _NET_WM_ICON | grep -q "Icon (32 x 32)" || fail "no icon"

echo "--- a click on the drawn seek-up button steps the channel"
wait_until tuned_to 8750
click_phone "$wid" 147 256 240 400
wait_until tuned_to 8760

echo "--- turned, it stays on the screen, and the play/stop button takes the click"
"$phone" rotate landscape >/dev/null
wait_until is_landscape "$wid"
on_screen "$wid"
wait_until reg_is RadioOn 1
click_phone "$wid" 376 184 400 240
wait_until reg_is RadioOn 0

echo "--- a window of one pixel or of a huge size: the radio goes on, the pen after it maps again"
xdotool windowsize "$wid" 1 1   # no window manager here to refuse it
wait_until has_size "$wid" 1 1
"$phone" screen >/dev/null
xdotool windowsize "$wid" 20000 12000
wait_until has_size "$wid" 20000 12000
"$phone" screen >/dev/null
kill -0 "$radio" || fail "the radio ended"

echo "--- resized freely: the pen follows the letterbox, and the scale is remembered"
xdotool windowsize "$wid" 1000 500
wait_until has_size "$wid" 1000 500
click_phone "$wid" 376 184 400 240
wait_until reg_is RadioOn 1
wait_until grep -qx "scale 2.08" "$TESSARO_DEVICE/window.conf"
"$phone" rotate portrait >/dev/null
wait_until is_portrait "$wid"
on_screen "$wid"   # 2.08 would be 833 high: it shrinks to the screen
click_phone "$wid" 147 256 240 400
wait_until tuned_to 8770

echo "--- the wheel is the up and down keys: the volume"
volume_now() { "$phone" reg get HKLM 'System\State\Velmora\Tessaro' Volume 2>/dev/null | sed -n 's/.*= \([0-9]*\) .*/\1/p'; }
volume_set() { [ -n "$(volume_now)" ]; }
geometry "$wid"
xdotool mousemove --window "$wid" $((WIDTH / 2)) $((HEIGHT / 2)) click 5   # down: the radio stores its volume
wait_until volume_set
down=$(volume_now)
xdotool click 4   # up: one step louder
wait_until reg_is Volume $((down + 1))

echo "--- F2 opens the menu, Esc closes it"
xdotool key F2
wait_until screen_has "menu item:"
xdotool key Escape
wait_until screen_lacks "menu item:"
stop_radio

echo "--- the next start takes the remembered scale as far as the screen allows"
start_radio
on_screen "$wid"
has_size "$wid" 461 768 || fail "expected the remembered 2.08 cut to the screen's 1.92, got ${WIDTH}x${HEIGHT}"
stop_radio

echo "--- TESSARO_SCALE: a number is taken, junk refused with a message"
TESSARO_SCALE=1.5 start_radio
has_size "$wid" 360 600 || fail "TESSARO_SCALE=1.5 gave ${WIDTH}x${HEIGHT}"
stop_radio
TESSARO_SCALE=big start_radio
grep -q "TESSARO_SCALE='big' is not a scale" "$work/radio.log" || fail "no message for junk: $(cat "$work/radio.log")"
on_screen "$wid"
stop_radio

echo "--- the check tool's window is titled by its own main window"
"$bin/tessarodiag" 00 >"$work/diag.log" 2>&1 &
diag=$!
pids+=($diag)
# A start on a busy machine can take a while; on a failure say what the tool wrote and
# which windows were up.
for _ in $(seq 600); do [ -n "$(window_of TessaroDiag)" ] && break; sleep 0.05; done
[ -n "$(window_of TessaroDiag)" ] || {
    kill -0 "$diag" 2>/dev/null && echo "the check tool runs" || echo "the check tool has ended"
    echo "its output:"; cat "$work/diag.log"
    echo "windows up:"; xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null || true
    fail "no window titled TessaroDiag within 30 s"
}
on_screen "$(window_of TessaroDiag)"
[ -z "$(window_of "FM Radio")" ] || fail "a window titled FM Radio is still up"
"$phone" key ctrl+q >/dev/null
wait "$diag" || true
echo "PASS"
