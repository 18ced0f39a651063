#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots, and docs/live-view.png): the info window,
# the world editor and the live view on the demo world, as a user sees them under a window
# manager, on a virtual screen (Xvfb).
# Usage: scripts/make-screenshots.sh [BUILD-DIR]   (default: build; the program must be built)
#        scripts/make-screenshots.sh --weston [BUILD-DIR]
# --weston: the same windows under a Wayland compositor (weston, headless), into
# docs/screenshots/wayland: the info window, each tab of the editor, the open dialog and an
# alert, as the Wayland end-to-end test opens them (its binary must be built). The tray's menu
# is no picture there: weston has no tray, and tst_trayitem reads the menu over the bus. The environment chooses the look and language: LANG (or LANGUAGE),
# VELLISCA_SHOT_STYLE (a Qt style, given as -style) and VELLISCA_SHOT_NAME (the folder under
# docs/screenshots; default wayland).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--weston" ]; then
    build=$(cd "${2:-$root/build}" && pwd)
    out="$root/docs/screenshots/${VELLISCA_SHOT_NAME:-wayland}"
    mkdir -p "$out"
    style=()
    [ -n "${VELLISCA_SHOT_STYLE:-}" ] && style=(-style "$VELLISCA_SHOT_STYLE")
    exec env VELLISCA_SHOT_DIR="$out" SDL_AUDIODRIVER=dummy \
        dbus-run-session -- "$build/tests/desktop/tst_wayland" "${style[@]}"
fi
build=$(cd "${1:-$root/build}" && pwd)
out="$root/docs/screenshots"
mkdir -p "$out"

if [ -z "${VELLISCA_SCREENSHOT_DISPLAY:-}" ]; then
    exec env VELLISCA_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build"
fi

# shellcheck source=scripts/scratch.sh source-path=SCRIPTDIR/..
source "$root/scripts/scratch.sh"
mkdir -p "$tmp/run" "$tmp/config" "$tmp/cache"
chmod 700 "$tmp/run"

openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# An empty configuration: the demo world is new, so its info window introduces it.
XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" \
SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" \
    "$build/vellisca" "$root/examples/Demo.vellisca" >/dev/null 2>&1 &
pids+=($!)

# shot WINDOW-ID FILE: the window with its frame, once it has settled.
shot() {
    sleep 1.5
    import -display "$DISPLAY" -frame -window "$1" "$2"
    echo "$2"
}

info=$(xdotool search --sync --onlyvisible --name "Evening Rain Info")
shot "$info" "$out/info-window.png"

xdotool windowactivate --sync "$info" key --clearmodifiers ctrl+e
editor=$(xdotool search --sync --onlyvisible --name "World Editor")
# The environment sounds, the birds opened.
xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+Tab Right
shot "$editor" "$out/world-editor.png"

# The live view after most of a minute of the demo playing, cut to its lanes.
xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+l
live=$(xdotool search --sync --onlyvisible --name "Live View")
xdotool windowsize --sync "$live" 1280 770 windowmove --sync "$live" 0 0
sleep 45
import -display "$DISPLAY" -window "$live" -crop 1280x372+0+0 +repage -strip "$root/docs/live-view.png"
echo "$root/docs/live-view.png"
