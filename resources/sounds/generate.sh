#!/usr/bin/env bash
# Makes the ten signal sounds of the program: short tones, 8 kHz mono 8-bit
# WAV, a few KB each. The WAV files are committed; run this only to change
# them (needs sox).
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
format="-r 8000 -c 1 -b 8 -e unsigned-integer"
# tone SECONDS WAVE FREQUENCY [VOLUME]: one tone with soft edges; echoes its file.
tone() {
  local file=$work/$(echo "$*" | tr ' .' '_-').wav   # runs in a subshell: named by its arguments
  sox -D -n $format "$file" synth "$1" "$2" "$3" fade 0.004 "$1" 0.012 vol "${4:-0.7}"
  echo "$file"
}
# sound NAME TONE...: the tones one after the other.
sound() {
  local name=$1; shift
  sox -D "$@" $format "$name.wav"
}
sound Tick    "$(tone 0.02 sine 2000)"
sound Peep    "$(tone 0.07 sine 1600)"
sound Beep    "$(tone 0.12 sine 880)"
sound Beop    "$(tone 0.09 sine 880)" "$(tone 0.13 sine 587)"
sound BeeBeep "$(tone 0.08 sine 1200)" "$(tone 0.05 sine 1200 0)" "$(tone 0.08 sine 1200)"
sound Ahha    "$(tone 0.12 sine 523)" "$(tone 0.2 sine 784)"
sound Ohoh    "$(tone 0.15 sine 659)" "$(tone 0.05 sine 659 0)" "$(tone 0.22 sine 440)"
sound Skid    "$(tone 0.35 sawtooth 2600-700 0.5)"
sound Alarm   "$(tone 0.15 square 740 0.4)" "$(tone 0.15 square 988 0.4)" "$(tone 0.15 square 740 0.4)"
sound Fini    "$(tone 0.1 sine 523)" "$(tone 0.1 sine 659)" "$(tone 0.2 sine 784)"
