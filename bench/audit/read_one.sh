#!/bin/bash
# One voice read twice: printed by Timbrix (its pages kept as text) and analysed by Praat over the
# zone the printed report measures.
#   read_one.sh <bin-dir> <voices-dir> <each-dir> <name>
set -u
bin=$1 voices=$2 each=$3 name=$4
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
# A home of its own: parallel prints must not share settings or temporary files.
QT_QPA_PLATFORM=offscreen TORVI_HOME=$home timeout 300 "$bin/Timbrix" /p "$voices/$name.wav" "$home/$name.pdf" \
  >"$home/out.log" 2>&1
status=$?
if [ -s "$home/$name.pdf" ]; then
  pdftotext -layout "$home/$name.pdf" "$each/$name.txt"
else
  { echo "NOT PRINTED (exit $status)"; tail -5 "$home/out.log"; } >"$each/$name.txt"
fi
rm -rf "$home"
praat --run "$here/analyse.praat" "$voices/$name.wav" 0.5 1.5 >"$each/$name.praat" 2>&1
