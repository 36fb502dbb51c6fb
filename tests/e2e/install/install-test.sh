#!/usr/bin/env bash
# install-test.sh BUILD_DIR: builds the package with cpack, unpacks it into a temporary
# root and runs the installed programs from there (never the build tree's).
set -euo pipefail
build=$1
root=$(mktemp -d /tmp/tessaro-install.XXXXXX)
trap 'kill -9 ${radio:-0} 2>/dev/null || true; rm -rf "$root"' EXIT
fail() { echo "install-test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$root/package" >/dev/null) || fail "cpack failed"
deb=$(ls "$root"/package/*.deb)
dpkg-deb -x "$deb" "$root/fs"
bin=$root/fs/usr/bin

# The package says what it needs at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsqlite3 libpugixml libfreetype6 fonts-wine; do
    [[ $depends == *$lib* ]] || fail "Depends lacks $lib: $depends"
done
for f in usr/bin/tessarodiag usr/bin/tessaro-mpris usr/share/applications/tessarodiag.desktop usr/share/applications/tessaro.desktop usr/share/icons/hicolor/48x48/apps/tessaro.png \
         usr/share/icons/hicolor/256x256/apps/tessaro.png; do
    [ -s "$root/fs/$f" ] || fail "$f is missing from the package"
done
grep -q '^Exec=tessaro$' "$root/fs/usr/share/applications/tessaro.desktop" || fail "desktop entry does not start tessaro"

# Each program answers --help without touching a phone.
export TESSARO_DEVICE=$root/device
"$bin/tessaro" --help | grep -q 'usage: tessaro' || fail "tessaro --help"
"$bin/tessaro-phone" --help | grep -q 'usage: tessaro-phone' || fail "tessaro-phone --help"
"$bin/tessarodiag" --help | grep -q 'usage: tessarodiag' || fail "tessarodiag --help"
[ ! -e "$TESSARO_DEVICE" ] || fail "--help created the device folder"

# The installed radio comes up headless, plays, and closes through the installed console.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
"$bin/tessaro" >"$root/radio.out" 2>&1 & radio=$!
"$bin/tessaro-phone" wait-window "FM Radio" --timeout 10000 >/dev/null || fail "the installed radio did not come up: $(cat "$root/radio.out")"
# The window is found while the program still starts; the tuner comes on soon after.
for _ in $(seq 50); do "$bin/tessaro-phone" tuner | grep -q 'power on' && break; sleep 0.1; done
"$bin/tessaro-phone" tuner | grep -q 'power on' || fail "the tuner is not on"
"$bin/tessaro-phone" send close >/dev/null
for _ in $(seq 1 100); do kill -0 $radio 2>/dev/null || break; sleep 0.05; done
wait $radio || fail "the radio ended with $?"
"$bin/tessaro-phone" trace | grep -q 'POWER_OFF' || fail "the tuner was not turned off"
echo "install-test: the package installs and its radio runs"
