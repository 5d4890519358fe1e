#!/usr/bin/env bash
# Makes the ten signal sounds of the program: short tones, 8 kHz mono 8-bit
# WAV, a few KB each. The WAV files are committed; run this only to change
# them (needs sox).
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
format="-r 8000 -c 1 -b 8 -e unsigned-integer"
# part SECONDS WAVE FREQUENCY [VOLUME]: one tone with soft edges; echoes its file.
part() {
  local file=$work/$(echo "$*" | tr ' .' '_-').wav   # runs in a subshell: named by its arguments
  sox -D -n $format "$file" synth "$1" "$2" "$3" fade 0.004 "$1" 0.012 vol "${4:-0.7}"
  echo "$file"
}
# sound NAME PART...: the parts one after the other.
sound() {
  local name=$1; shift
  sox -D "$@" $format "$name.wav"
}
sound Tick    "$(part 0.02 sine 2000)"
sound Peep    "$(part 0.07 sine 1600)"
sound Beep    "$(part 0.12 sine 880)"
sound Beop    "$(part 0.09 sine 880)" "$(part 0.13 sine 587)"
sound BeeBeep "$(part 0.08 sine 1200)" "$(part 0.05 sine 1200 0)" "$(part 0.08 sine 1200)"
sound Ahha    "$(part 0.12 sine 523)" "$(part 0.2 sine 784)"
sound Ohoh    "$(part 0.15 sine 659)" "$(part 0.05 sine 659 0)" "$(part 0.22 sine 440)"
sound Skid    "$(part 0.35 sawtooth 2600-700 0.5)"
sound Alarm   "$(part 0.15 square 740 0.4)" "$(part 0.15 square 988 0.4)" "$(part 0.15 square 740 0.4)"
sound Fini    "$(part 0.1 sine 523)" "$(part 0.1 sine 659)" "$(part 0.2 sine 784)"
