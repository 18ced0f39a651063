#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Vellisca need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # Qt 6: the toolkit; LinguistTools compiles the English strings in
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-qpa-plugins libgl-dev
  # Qt's own texts in the user's language: the standard dialogs and buttons
  qt6-translations-l10n
  # Qt SVG: the program's own artwork, drawn sharp at every screen's pixel ratio
  qt6-svg-dev
  # XCB: the info window asks the X11 window manager to keep its picture's proportions
  libxcb1-dev
  # FFmpeg: decoding every sound format, resampling
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  # SDL2: audio output
  libsdl2-dev
  # libpulse: our own PulseAudio stream, whose buffer changes while it plays
  libpulse-dev
  # libarchive: a world shared as one zip file, written and unpacked with its hardened reader;
  # zlib: the tests build an archive bomb's deflate stream by hand
  libarchive-dev zlib1g-dev
  # tests make their sound fixtures with these, and compare against them in benchmarks
  ffmpeg sox libsox-fmt-all python3
  # fuzz targets (optional build) and the sanitizer build
  clang libclang-rt-14-dev
  # hearing and seeing the program on a machine without speakers or screen
  pulseaudio pulseaudio-utils xvfb xauth imagemagick
  # the desktop files' validators and MIME database, the manual pages' checker (tests)
  desktop-file-utils appstream shared-mime-info man-db
  # a session bus of the tests' own, and asking the program over it (MPRIS)
  dbus libglib2.0-bin
  # the media controls as a desktop's own client asks them (tests of the player without windows)
  playerctl
  # remaking the icon's PNG sizes from its SVG (resources/desktop/icons/make-icons.sh)
  librsvg2-bin
  # the scene benchmark's GStreamer pipeline, for the CPU figures side by side
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # a window manager, a tray host and a mouse and keyboard for the program under Xvfb
  openbox trayer xdotool
  # a Wayland compositor (headless) and Qt's wayland platform: the program tested and pictured
  # under Wayland
  weston qt6-wayland
  # the dark screenshots: a platform theme that hands the program a desktop's dark palette
  qt6ct
  # the Debian package: built with debhelper, dpkg-dev and fakeroot, checked by lintian, and
  # installed into a Debian 12 chroot that debootstrap makes (scripts/check-package)
  debhelper dpkg-dev fakeroot lintian debootstrap
)

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
