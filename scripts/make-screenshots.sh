#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots, and docs/live-view.png): the info window,
# the world editor and the live view on the demo world, as a user sees them under a window
# manager, on a virtual screen (Xvfb); then the same in German (docs/screenshots/de).
# Usage: scripts/make-screenshots.sh [BUILD-DIR]   (default: build; the program must be built)
#        scripts/make-screenshots.sh --weston [BUILD-DIR]
# --weston: the same windows under a Wayland compositor (weston, headless), into
# docs/screenshots/wayland: the info window, each tab of the editor, the open dialog and an
# alert, as the Wayland end-to-end test opens them (its binary must be built). The tray's menu
# is no picture there: weston has no tray, and tst_trayitem reads the menu over the bus. The environment chooses the look and language: LANG (or LANGUAGE),
# VELLISCA_SHOT_STYLE (a Qt style, given as -style), VELLISCA_SHOT_DARK=1 (a dark palette
# handed over by the qt6ct platform theme, as the X11 dark set) and VELLISCA_SHOT_NAME (the
# folder under docs/screenshots; default wayland).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--weston" ]; then
    build=$(cd "${2:-$root/build}" && pwd)
    out="$root/docs/screenshots/${VELLISCA_SHOT_NAME:-wayland}"
    mkdir -p "$out"
    style=()
    [ -n "${VELLISCA_SHOT_STYLE:-}" ] && style=(-style "$VELLISCA_SHOT_STYLE")
    theme=()
    if [ -n "${VELLISCA_SHOT_DARK:-}" ]; then
        settings=$(mktemp)
        trap 'rm -f "$settings"' EXIT
        printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' > "$settings"
        theme=(QT_QPA_PLATFORMTHEME=qt6ct VELLISCA_SHOT_QT6CT="$settings")
    fi
    env VELLISCA_SHOT_DIR="$out" SDL_AUDIODRIVER=dummy "${theme[@]}" \
        dbus-run-session -- "$build/tests/desktop/tst_wayland" "${style[@]}"
    exit 0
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

# The German set (docs/screenshots/de): the English instance quits, and the program starts again
# with a German locale and a configuration of its own: the info window, the editor's four tabs,
# the preferences, the open dialog (Qt's own texts too) and an alert.
XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" \
    "$build/vellisca" --quit >/dev/null 2>&1 || true
for _ in $(seq 40); do
    xdotool search --onlyvisible --name "Evening Rain Info" >/dev/null 2>&1 || break
    sleep 0.5
done
de="$out/de"
mkdir -p "$de" "$tmp/de/run" "$tmp/de/config" "$tmp/de/cache" "$tmp/de/Kein Weltordner"
chmod 700 "$tmp/de/run"
# window NAME: the newest shown window whose title matches NAME (ASCII: xdotool's patterns
# do not match the titles' other letters), once there is one.
window() {
    local found
    for _ in $(seq 40); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) && [ -n "$found" ] && break
        sleep 0.5
    done
    [ -n "$found" ] && echo "$found"
}
german() {
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 \
        XDG_RUNTIME_DIR="$tmp/de/run" XDG_CONFIG_HOME="$tmp/de/config" XDG_CACHE_HOME="$tmp/de/cache" \
        SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" "$build/vellisca" "$@"
}
german "$root/examples/Demo.vellisca" >/dev/null 2>&1 &
pids+=($!)
info=$(window "Evening Rain .+ Info")
shot "$info" "$de/info-window.png"
xdotool windowactivate --sync "$info" key --clearmodifiers ctrl+e
editor=$(window "Welteditor")
for tab in loop-sounds environment-sounds picture world-info; do
    shot "$editor" "$de/world-editor-$tab.png"
    xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+Tab
done
xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+comma
prefs=$(window "^Einstellungen")
shot "$prefs" "$de/preferences.png"
xdotool windowactivate --sync "$prefs" key --clearmodifiers Escape
xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+o
open=$(window "^Welt.*ffnen")
shot "$open" "$de/open-dialog.png"
xdotool windowactivate --sync "$open" key --clearmodifiers Escape
german --open "$tmp/de/Kein Weltordner" >/dev/null 2>&1 || true
alert=$(window "^Vellisca$")
shot "$alert" "$de/alert.png"

# The French and Spanish sets (docs/screenshots/fr, es): the info window and the editor's four
# tabs, each language in an instance and a configuration of its own.
german --quit >/dev/null 2>&1 || true
localized_shots() {  # LANGUAGE LOCALE INFO-TITLE EDITOR-TITLE
    local dir="$out/$1" own="$tmp/$1" info editor
    mkdir -p "$dir" "$own/run" "$own/config" "$own/cache"
    chmod 700 "$own/run"
    local run=(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$2"
               XDG_RUNTIME_DIR="$own/run" XDG_CONFIG_HOME="$own/config" XDG_CACHE_HOME="$own/cache"
               SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" "$build/vellisca")
    "${run[@]}" "$root/examples/Demo.vellisca" >/dev/null 2>&1 &
    pids+=($!)
    info=$(window "$3")
    shot "$info" "$dir/info-window.png"
    xdotool windowactivate --sync "$info" key --clearmodifiers ctrl+e
    editor=$(window "$4")
    for tab in loop-sounds environment-sounds picture world-info; do
        shot "$editor" "$dir/world-editor-$tab.png"
        xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+Tab
    done
    "${run[@]}" --quit >/dev/null 2>&1 || true
}
localized_shots fr fr_FR.UTF-8 "^Informations sur Evening Rain" "diteur de monde"
localized_shots es es_ES.UTF-8 "^Informaci.+n de Evening Rain" "Editor de mundos"

# The dark set (docs/screenshots/dark): every window in a dark palette, handed to the program by
# a platform theme as a dark desktop hands it one (qt6ct, with a dark colour scheme it ships).
dark="$out/dark"
mkdir -p "$dark" "$tmp/dark-run" "$tmp/dark-config/qt6ct" "$tmp/dark-cache"
chmod 700 "$tmp/dark-run"
# The light run ends first, so that only the dark one's windows are found.
kill "${pids[1]}" 2>/dev/null || true
wait "${pids[1]}" 2>/dev/null || true
cat > "$tmp/dark-config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
dark_env=(XDG_RUNTIME_DIR="$tmp/dark-run" XDG_CONFIG_HOME="$tmp/dark-config" XDG_CACHE_HOME="$tmp/dark-cache"
          QT_QPA_PLATFORMTHEME=qt6ct SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus")
env "${dark_env[@]}" "$build/vellisca" "$root/examples/Demo.vellisca" >/dev/null 2>&1 &
pids+=($!)

info=$(xdotool search --sync --onlyvisible --name "Evening Rain Info")
shot "$info" "$dark/info-window.png"
xdotool windowactivate --sync "$info" key --clearmodifiers ctrl+e
editor=$(xdotool search --sync --onlyvisible --name "World Editor")
shot "$editor" "$dark/world-editor-loop-sounds.png"
for tab in environment-sounds picture world-info playing; do
    xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+Tab
    shot "$editor" "$dark/world-editor-$tab.png"
done

# A dialog or an alert: the window in front once it has come up.
front() {
    sleep 1
    xdotool getactivewindow
}
xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+comma
dialog=$(front); shot "$dialog" "$dark/preferences.png"; xdotool key --clearmodifiers Escape
xdotool windowactivate --sync "$editor" key --clearmodifiers alt+f x
dialog=$(front); shot "$dialog" "$dark/export-audio.png"; xdotool key --clearmodifiers Escape
xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+o
dialog=$(front); shot "$dialog" "$dark/open-dialog.png"; xdotool key --clearmodifiers Escape
# A world on a disk that is not there, handed over as a file manager would: the alert.
env "${dark_env[@]}" "$build/vellisca" "/media/backup/Worlds/Gone.vellisca" >/dev/null 2>&1 || true
dialog=$(front); shot "$dialog" "$dark/alert.png"; xdotool key --clearmodifiers Return
xdotool windowactivate --sync "$editor" key --clearmodifiers F1
help=$(xdotool search --sync --onlyvisible --name "Creating a World")
shot "$help" "$dark/help-window.png"
xdotool windowactivate --sync "$editor" key --clearmodifiers alt+h a
about=$(xdotool search --sync --onlyvisible --name "About Vellisca")
shot "$about" "$dark/about-window.png"
xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+l
live=$(xdotool search --sync --onlyvisible --name "Live View")
xdotool windowsize --sync "$live" 1280 500 windowmove --sync "$live" 0 0
sleep 20
shot "$live" "$dark/live-view.png"
