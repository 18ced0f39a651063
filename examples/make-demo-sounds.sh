#!/usr/bin/env bash
# Makes the demo world's sounds and picture from nothing but sox and ImageMagick, so that
# everything in examples/Demo.vellisca is our own. The data.plist is written by hand.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/Demo.vellisca
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
sox -n -r 44100 -c 2 wind.wav synth 40 brownnoise band -n 400 300 tremolo 0.13 40 fade q 2 40 2 gain -n -6
sox -n -r 44100 -c 2 rain.wav synth 32 pinknoise highpass 600 lowpass 7000 tremolo 7 8 fade q 1.5 32 1.5 gain -n -9
sox -n -r 44100 -c 1 chirp1.wav synth 0.12 sine 2800-3600 synth 0.12 sine amod 30 : synth 0.1 sine 3400-2600 pad 0 0.05 repeat 2 fade 0.01 0 0.02 gain -n -8
sox -n -r 44100 -c 1 chirp2.wav synth 0.25 sine 4200-3000 fade h 0.02 0.25 0.1 pad 0 0.1 repeat 3 gain -n -10
sox -n -r 44100 -c 1 chirp3.wav synth 0.08 sine 5000-4200 pad 0 0.04 repeat 5 fade 0.005 0 0.01 gain -n -12
sox -n -r 44100 -c 1 drip.wav synth 0.35 sine 1200-500 fade p 0.002 0.35 0.3 gain -n -6 reverb 40
sox -n -r 44100 -c 2 thunder.wav synth 6 brownnoise lowpass 180 fade p 0.5 6 4 gain -n -3 reverb 60
mkdir -p "$out/Loop Sounds" "$out/Environment Sounds"
sox wind.wav -C 3 "$out/Loop Sounds/Wind.ogg"
sox rain.wav -C 3 "$out/Loop Sounds/Rain.ogg"
sox chirp1.wav -C 4 "$out/Environment Sounds/Chirp 1.ogg"
sox chirp2.wav -C 4 "$out/Environment Sounds/Chirp 2.ogg"
sox chirp3.wav -C 4 "$out/Environment Sounds/Chirp 3.ogg"
sox drip.wav -C 4 "$out/Environment Sounds/Drip.ogg"
sox thunder.wav -C 3 "$out/Environment Sounds/Thunder.ogg"
convert -size 960x600 gradient:'#1d3b4f-#8fb3a6' -fill '#2f4f3a' \
  -draw "polygon 0,600 0,420 160,360 330,430 520,340 700,410 960,330 960,600" \
  -fill '#e8e2c0' -draw "circle 760,140 800,140" -blur 0x1 "$out/Evening.jpg"
