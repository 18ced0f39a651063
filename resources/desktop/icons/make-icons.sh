#!/usr/bin/env bash
# Renders the application icon's PNG sizes for the hicolor theme from vellisca.svg (needs
# rsvg-convert, Debian package librsvg2-bin). Run it after changing the SVG and commit the PNGs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 22 24 32 48 64 128 256 512; do
    mkdir -p "$here/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$here/vellisca.svg" -o "$here/${size}x${size}/vellisca.png"
done
