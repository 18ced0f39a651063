#!/usr/bin/env bash
# Makes the demo world, examples/Demo.vellisca, from nothing but sox and ImageMagick: every
# sound is synthesised here and the picture is drawn here, so everything in the package is our
# own. Running it again gives the same files byte for byte (sox -R, fixed seeds).
#
# An evening at the edge of a field in the rain: three weather loops (light rain, rain with
# wind, the hush after it) that the World cross-fades into one another, birds in the hedge,
# drops from the eaves, thunder far off, a gust now and then and an owl.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/Demo.vellisca
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

rate=48000
xf=4                        # seconds of a loop's own seam cross-fade
S() { sox -R -V1 "$@"; }    # repeatable: fixed seeds for noise and dither
float=(-e floating-point -b 32)

# noise OUT SECONDS OFFSET CHANNEL-SPECS... -- EFFECTS...: a stretch of the repeatable noise
# sequence. Taking it from different offsets keeps two sounds from sharing the same noise.
noise() {
    local o=$1 len=$2 off=$3; shift 3
    local specs=() ch=0
    while [ $# -gt 0 ] && [ "$1" != -- ]; do specs+=("$1"); ch=$((ch + 1)); shift; done
    [ $# -gt 0 ] && shift
    S -n -r $rate -c $ch "${float[@]}" "$o" synth "$(awk "BEGIN { print $len + $off }")" "${specs[@]}" trim "$off" "$@"
}

# mix OUT VOLUME IN VOLUME IN ...: a plain sum, each input scaled by its volume.
mix() {
    local o=$1; shift
    local args=()
    while [ $# -gt 0 ]; do args+=(-v "$1" "$2"); shift 2; done
    S -m "${args[@]}" "${float[@]}" "$o"
}

# loopify IN OUT: IN is the loop plus $xf seconds; its tail is cross-faded into its head, so
# that OUT's last sample runs on into its first as if the sound had never been cut.
loopify() {
    local in=$1 o=$2
    local total
    total=$(soxi -s "$in")
    local fs=$((xf * rate)) body=$((total - xf * rate))
    S "$in" "${float[@]}" head.wav trim 0 ${fs}s fade q ${fs}s
    S "$in" "${float[@]}" tail.wav trim ${body}s ${fs}s fade q 0 ${fs}s ${fs}s
    S "$in" "${float[@]}" body.wav trim ${fs}s $((body - fs))s
    mix seam.wav 1 head.wav 1 tail.wav
    S seam.wav body.wav "${float[@]}" "$o"
}

# call OUT TOKEN...: a bird's phrase. A token LEN,F1,F2 is a note swept linearly from F1 to F2
# Hz; rLEN is a rest. Notes get a few ms of fade so that joined sweeps do not click.
call() {
    local o=$1; shift
    local parts=() i=0 t l a b
    for t in "$@"; do
        case $t in
            r*) S -n -r $rate -c 1 "${float[@]}" p$i.wav trim 0 "${t#r}" ;;
            *) IFS=, read -r l a b <<<"$t"
               S -n -r $rate -c 1 "${float[@]}" p$i.wav synth "$l" sine "$a:$b" fade h 0.004 0 0.006 ;;
        esac
        parts+=(p$i.wav); i=$((i + 1))
    done
    S "${parts[@]}" "${float[@]}" "$o"
}

# place IN OUT LEFT RIGHT REVERB...: a mono sound set in the stereo field, with a tail of space.
place() {
    local in=$1 o=$2 l=$3 r=$4; shift 4
    S "$in" "${float[@]}" "$o" pad 0 1.5 remix 1v"$l" 1v"$r" reverb "$@"
}

# level IN OUT DB [EFFECTS...]: IN with its RMS level brought to DB dBFS. Noises are mixed by
# level rather than by peak, so that a low rumble does not crowd out a hiss.
level() {
    local in=$1 o=$2 db=$3 rms; shift 3
    rms=$(S "$in" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
    S "$in" "${float[@]}" "$o" gain "$(awk "BEGIN { print $db - ($rms) }")" "$@"
}

# encode IN OUT QUALITY [PEAK-DB]: Ogg Vorbis, peak-normalised when a peak is given.
encode() {
    S "$1" -C "$3" "$2" ${4:+gain -n "$4"}
}

# --- loops -------------------------------------------------------------------------------

# Rain: a hiss of many small drops (an expander leaves only the peaks of a noise), the body
# of rain on grass, and a slow swell of intensity.
rain() {   # OUT SECONDS OFFSET HISS-DB CRACKLE-DB BODY-DB
    noise hiss.wav "$2" "$3" pinknoise pinknoise -- highpass 350 lowpass 8500
    noise crk.wav "$2" "$(($3 + 7))" whitenoise whitenoise -- lowpass 3000 \
        compand 0,0 -90,-90,-9,-90,-8,-40,0,-6 highpass 1400
    noise body.wav "$2" "$(($3 + 11))" brownnoise brownnoise -- lowpass 500 highpass 90
    level hiss.wav hiss-l.wav "$4"
    level crk.wav crk-l.wav "$5"
    level body.wav body-l.wav "$6"
    mix r.wav 1 hiss-l.wav 1 crk-l.wav 1 body-l.wav
    S r.wav "${float[@]}" "$1" tremolo 0.09 25 tremolo 0.23 12
}

# Wind: a low roar and a hollow whistle through a slow phaser, swelling in irregular gusts
# (slow tremolos whose periods do not divide each other).
wind() {   # OUT SECONDS OFFSET DB DEPTH
    noise roar.wav "$2" "$3" brownnoise brownnoise -- lowpass 500 highpass 80
    noise whistle.wav "$2" "$(($3 + 5))" pinknoise pinknoise -- bandpass 750 400h phaser 0.8 0.74 4 0.4 0.12 -s
    level roar.wav roar-l.wav -20
    level whistle.wav whistle-l.wav -26
    mix w.wav 1 roar-l.wav 1 whistle-l.wav
    level w.wav "$1" "$4" tremolo 0.037 "$5" tremolo 0.11 $(($5 / 2)) tremolo 0.29 15
}

rain lr_rain.wav $((64 + xf)) 0 -24 -26 -31
wind lr_wind.wav $((64 + xf)) 100 -31 40
mix lr.wav 1 lr_rain.wav 1 lr_wind.wav
loopify lr.wav lr-seamless.wav
level lr-seamless.wav light-rain.wav -24

rain rw_rain.wav $((78 + xf)) 200 -26 -27 -29
wind rw_wind.wav $((78 + xf)) 300 -22 70
mix rw.wav 1 rw_rain.wav 1 rw_wind.wav
loopify rw.wav rw-seamless.wav
level rw-seamless.wav rain-and-wind.wav -23.5

# After the rain: the wind dropped, the last of the drizzle, a brook somewhere below the field
# (bands of noise that gurgle at their own pace).
noise hush.wav $((46 + xf)) 400 brownnoise brownnoise -- lowpass 350 highpass 80 tremolo 0.07 50
noise drizzle.wav $((46 + xf)) 450 whitenoise whitenoise -- lowpass 2500 \
    compand 0,0 -90,-90,-7,-90,-6,-40,0,-8 highpass 1800
brook=()
for band in 340,4.1,0 520,6.3,10 790,5.2,20 1150,8.9,30 1700,7.4,40; do
    IFS=, read -r f speed off <<<"$band"
    noise brook$f.wav $((46 + xf)) $((500 + off)) pinknoise pinknoise -- bandpass "$f" 6q \
        tremolo "$speed" 80 tremolo "$(awk "BEGIN { print $speed * 0.37 }")" 60
    level brook$f.wav brook$f-l.wav -30
    brook+=(1 brook$f-l.wav)
done
mix brook.wav "${brook[@]}"
level hush.wav hush-l.wav -26
level drizzle.wav drizzle-l.wav -33
level brook.wav brook-l.wav -25 highpass 200
mix ar.wav 1 hush-l.wav 1 drizzle-l.wav 1 brook-l.wav
loopify ar.wav ar-seamless.wav
level ar-seamless.wav after-the-rain.wav -25

# --- birds in the hedge --------------------------------------------------------------------

call robin.wav 0.09,3900,4600 r0.05 0.12,5200,3600 r0.04 0.06,4300,4300 0.06,4800,5600 r0.09 \
    0.15,3100,4200 r0.03 0.07,5900,4900 0.07,4900,5900 0.07,5900,4900 r0.12 0.2,4400,2800
call finch.wav 0.04,5200,3600 r0.02 0.04,5200,3600 r0.02 0.04,5100,3500 r0.02 0.04,5100,3500 r0.02 \
    0.04,5000,3500 r0.02 0.04,4900,3400 r0.02 0.04,4900,3400 r0.02 0.04,4800,3300 r0.05 \
    0.07,3600,4800 0.11,4800,6100 r0.04 0.18,6200,3900
call blackbird.wav 0.22,1900,2300 0.15,2300,2100 r0.06 0.18,2500,2900 0.2,2900,2400 r0.1 \
    0.12,2100,2700 0.1,2700,2600 0.25,2600,2000 r0.15 0.05,4200,5200 r0.02 0.05,4200,5200
call wren.wav 0.03,6100,5200 0.03,5200,6100 0.03,6100,5200 0.03,5200,6100 0.03,6100,5200 \
    0.03,5200,6100 r0.06 0.05,4500,6500 r0.03 0.05,4500,6500 r0.03 0.05,4500,6500 r0.08 \
    0.025,7000,5600 0.025,5600,7000 0.025,7000,5600 0.025,5600,7000 0.025,7000,5600 \
    0.025,5600,7000 0.025,7000,5600 0.025,5600,7000 r0.05 0.3,6800,3900
S finch.wav "${float[@]}" finch-t.wav tremolo 31 25
S blackbird.wav "${float[@]}" blackbird-t.wav tremolo 22 30 lowpass 6000
place robin.wav robin-p.wav 0.45 0.85 20 60 40 60 8 -6
place finch-t.wav finch-p.wav 0.9 0.5 20 60 40 60 5 -6
place blackbird-t.wav blackbird-p.wav 0.7 0.6 40 50 70 80 20 -4
place wren.wav wren-p.wav 0.4 0.9 15 60 30 50 5 -6

# --- drops from the eaves ------------------------------------------------------------------

# drop OUT FROM TO LENGTH: a plink, an exponential upward sweep that dies away.
drop() {
    S -n -r $rate -c 1 "${float[@]}" "$1" synth "$4" sine "$2/$3" fade p 0.001 0 "$(awk "BEGIN { print $4 - 0.001 }")" highpass 300
}
drop d1.wav 900 2300 0.09
drop d2.wav 650 1700 0.12
drop d3.wav 1300 3100 0.07
drop d4.wav 1100 2500 0.06
place d1.wav drop-stone.wav 0.9 0.6 20 40 30 50 0
place d2.wav drop-puddle.wav 0.5 0.8 40 30 40 60 0
S -n -r $rate -c 1 "${float[@]}" gap1.wav trim 0 0.55
S -n -r $rate -c 1 "${float[@]}" gap2.wav trim 0 0.34
S d3.wav gap1.wav d4.wav gap2.wav d4.wav "${float[@]}" gutter.wav
place gutter.wav drop-gutter.wav 0.7 0.7 30 40 40 50 0

# --- thunder, far off ------------------------------------------------------------------------

# thunder OUT SEED SECONDS LOWPASS: rumbles of brown noise at random moments (awk with a fixed
# seed), each with a soft attack, for distance takes the crack away, and a long decay; the
# first ones loudest, the later ones rolling on quieter.
thunder() {
    local o=$1 seed=$2 len=$3 lp=$4 parts=() i=0 at dur att vol
    while read -r at dur att vol; do
        noise tb$i.wav "$dur" $((900 + seed * 40 + i * 3)) brownnoise brownnoise -- \
            lowpass "$lp" lowpass "$lp" highpass 25 fade q "$att" 0 "$(awk "BEGIN { print $dur - $att }")" pad "$at"
        parts+=("$vol" tb$i.wav); i=$((i + 1))
    done < <(awk -v seed="$seed" -v len="$len" 'BEGIN { srand(seed); t = 0
        for (n = 0; n < 7 && t < len * 0.6; n++) {
            dur = 2.5 + rand() * (len * 0.5); att = 0.3 + rand() * 0.9
            printf "%.2f %.2f %.2f %.2f\n", t, dur, att, 1 / (1 + n * 0.45)
            t += 0.6 + rand() * 2.8 } }')
    mix th.wav "${parts[@]}"
    S th.wav "${float[@]}" "$o" pad 0 3 reverb 80 70 100 100 30
}
thunder thunder-far.wav 3 14 170
thunder thunder-rolling.wav 9 20 120

# --- a lone gust and a lone owl ------------------------------------------------------------

noise gust.wav 7 800 pinknoise brownnoise -- bandpass 600 700h fade h 2.5 0 3.5 phaser 0.8 0.7 3 0.5 0.4 -t
S gust.wav "${float[@]}" gust-s.wav remix 1v0.8,2v0.4 1v0.4,2v0.8

# A tawny owl: hoo ... hu, hu-hoooo, the long note quavering.
call owl1.wav 0.55,760,820 r1.8 0.12,790,800 r0.12 0.14,780,810 r0.05 0.9,820,760
S owl1.wav "${float[@]}" owl-t.wav tremolo 11 35 lowpass 1600
place owl-t.wav owl.wav 0.55 0.35 70 80 100 60 40

# --- into the package ---------------------------------------------------------------------

rm -rf "$out"
mkdir -p "$out/Loop Sounds" "$out/Environment Sounds"
encode light-rain.wav "$out/Loop Sounds/Light Rain.ogg" 2
encode rain-and-wind.wav "$out/Loop Sounds/Rain and Wind.ogg" 2
encode after-the-rain.wav "$out/Loop Sounds/After the Rain.ogg" 2
encode robin-p.wav "$out/Environment Sounds/Robin.ogg" 4 -2
encode finch-p.wav "$out/Environment Sounds/Finch.ogg" 4 -2
encode blackbird-p.wav "$out/Environment Sounds/Blackbird.ogg" 4 -2
encode wren-p.wav "$out/Environment Sounds/Wren.ogg" 4 -2
encode drop-stone.wav "$out/Environment Sounds/Drop on Stone.ogg" 4 -3
encode drop-puddle.wav "$out/Environment Sounds/Drop in a Puddle.ogg" 4 -3
encode drop-gutter.wav "$out/Environment Sounds/Gutter.ogg" 4 -3
encode thunder-far.wav "$out/Environment Sounds/Thunder Far Off.ogg" 3 -2
encode thunder-rolling.wav "$out/Environment Sounds/Thunder Rolling.ogg" 3 -2
encode gust-s.wav "$out/Environment Sounds/Gust.ogg" 3 -3
encode owl.wav "$out/Environment Sounds/Owl.ogg" 4 -3

# The picture: dusk over three ridges and a hedge, a moon behind thin cloud, rain in the air.
# The shapes come from awk with a fixed seed.
ridge() {   # SEED BASE AMPLITUDE: a polygon of a ridge line across the picture
    awk -v seed="$1" -v base="$2" -v amp="$3" 'BEGIN {
        srand(seed); p1 = rand() * 6.28; p2 = rand() * 6.28; p3 = rand() * 6.28
        s = "polygon 0,600"
        for (x = 0; x <= 960; x += 12) {
            y = base - amp * (0.55 * sin(x / 170 + p1) + 0.3 * sin(x / 67 + p2) + 0.15 * sin(x / 23 + p3))
            s = s sprintf(" %d,%d", x, y)
        }
        print s " 960,600"
    }'
}
hedge=$(awk 'BEGIN { srand(11); for (x = -10; x < 980; x += 14 + int(rand() * 10))
    printf "circle %d,%d %d,%d ", x, 520 - rand() * 18, x, 520 - rand() * 18 + 16 + rand() * 14 }')
streaks=$(awk 'BEGIN { srand(5); for (i = 0; i < 320; i++) {
    x = rand() * 1000 - 20; y = rand() * 560; l = 14 + rand() * 22
    printf "line %d,%d %d,%d ", x, y, x - l * 0.18, y + l } }')
convert -size 960x600 gradient:'#1b2440-#c98a5e' \
    \( -size 960x600 xc:none -fill '#f3ead0' -draw "circle 720,150 752,150" -blur 0x3 \) -composite \
    \( -size 960x600 xc:none -fill '#f6e2c4' -draw "circle 720,150 800,150" -blur 0x40 \
       -channel A -evaluate multiply 0.35 +channel \) -composite \
    \( -size 960x600 xc:none -fill '#8d8fa6' -draw "ellipse 640,170 260,26 0,360" \
       -draw "ellipse 860,130 200,20 0,360" -draw "ellipse 300,110 300,30 0,360" -blur 0x18 \
       -channel A -evaluate multiply 0.55 +channel \) -composite \
    -fill '#4a5a72' -draw "$(ridge 3 390 60)" \
    -fill '#34463f' -draw "$(ridge 8 450 45)" \
    -fill '#22321f' -draw "$(ridge 21 505 30)" \
    -fill '#141f14' -draw "$hedge" -draw "rectangle 0,528 960,600" \
    \( -size 960x600 xc:none -stroke '#c8d2e0' -strokewidth 1 -draw "$streaks" \
       -channel A -evaluate multiply 0.2 +channel \) -composite \
    -strip -quality 88 "$out/Evening.jpg"

cat >"$out/data.plist" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Name</key>
	<string>Evening Rain</string>
	<key>Author</key>
	<string>The Vellisca developers</string>
	<key>Description</key>
	<string>Rain comes and goes over a field at dusk: birds in the hedge, drops from the eaves, an owl, thunder far away.</string>
	<key>Environment Sound Groups</key>
	<array>
		<dict>
			<key>Group Name</key>
			<string>Birds in the Hedge</string>
			<key>Minimum Interval</key>
			<integer>3</integer>
			<key>Maximum Interval</key>
			<integer>12</integer>
		</dict>
		<dict>
			<key>Group Name</key>
			<string>Drops from the Eaves</string>
			<key>Minimum Interval</key>
			<integer>1</integer>
			<key>Maximum Interval</key>
			<integer>4</integer>
		</dict>
		<dict>
			<key>Group Name</key>
			<string>Thunder</string>
			<key>Minimum Interval</key>
			<integer>40</integer>
			<key>Maximum Interval</key>
			<integer>140</integer>
		</dict>
	</array>
	<key>Loop Sounds Crossfade Duration</key>
	<integer>6</integer>
	<key>Picture File Name</key>
	<string>Evening.jpg</string>
	<key>Loop Sounds</key>
	<array>
		<dict>
			<key>File Name</key>
			<string>Light Rain.ogg</string>
			<key>Volume</key>
			<real>0.8</real>
		</dict>
		<dict>
			<key>File Name</key>
			<string>Rain and Wind.ogg</string>
			<key>Volume</key>
			<real>0.75</real>
		</dict>
		<dict>
			<key>File Name</key>
			<string>After the Rain.ogg</string>
			<key>Volume</key>
			<real>0.85</real>
		</dict>
	</array>
	<key>Environment Sounds</key>
	<array>
EOF
# envsound NAME GROUP-INDEX MIN-VOLUME MAX-VOLUME MIN-INTERVAL MAX-INTERVAL
envsound() {
    cat >>"$out/data.plist" <<EOF
		<dict>
			<key>File Name</key>
			<string>$1</string>
			<key>Minimum Volume</key>
			<real>$3</real>
			<key>Maximum Volume</key>
			<real>$4</real>
			<key>Minimum Interval</key>
			<integer>$5</integer>
			<key>Maximum Interval</key>
			<integer>$6</integer>
			<key>Group Index</key>
			<integer>$2</integer>
		</dict>
EOF
}
envsound Robin.ogg 0 0.25 0.6 3 12
envsound Finch.ogg 0 0.2 0.5 3 12
envsound Blackbird.ogg 0 0.3 0.65 3 12
envsound Wren.ogg 0 0.15 0.45 3 12
envsound "Drop on Stone.ogg" 1 0.25 0.6 1 4
envsound "Drop in a Puddle.ogg" 1 0.25 0.55 1 4
envsound Gutter.ogg 1 0.3 0.6 1 4
envsound "Thunder Far Off.ogg" 2 0.55 0.9 40 140
envsound "Thunder Rolling.ogg" 2 0.6 1.0 40 140
envsound Gust.ogg -1 0.3 0.7 12 40
envsound Owl.ogg -1 0.25 0.5 30 90
cat >>"$out/data.plist" <<'EOF'
	</array>
</dict>
</plist>
EOF

size=$(du -sb "$out" | cut -f1)
echo "$out: $size bytes"
if [ "$size" -ge $((8 * 1024 * 1024)) ]; then
    echo "the demo world must stay under 8 MB" >&2
    exit 1
fi
