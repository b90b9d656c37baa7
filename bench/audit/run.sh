#!/bin/bash
# The held-out audit of Timbrix's printed voice measures.
#   run.sh <bin-dir> <out-dir>
# env: JOBS (3) voices read at once; ONLY a regular expression on the voice names; VOICES a folder
# of voices made before (default <out-dir>/voices, made once by make_voices.py and kept, so that
# a later run, on another build, reads the very same files).
# Writes <out-dir>/readings.tsv, <out-dir>/summary.txt and the printed pages as text in each/.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <bin-dir> <out-dir>" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
voices=${VOICES:-$out/voices}
jobs=${JOBS:-3}
[ -x "$bin/Timbrix" ] || { echo "no Timbrix in $bin" >&2; exit 1; }
start=$(date +%s)
if [ ! -s "$voices/truth.tsv" ]; then
  echo "making the voices in $voices"
  /usr/bin/python3 "$here/make_voices.py" "$voices" >"$out/make_voices.log"
fi
made=$(date +%s)
rm -rf "$out/each"
mkdir -p "$out/each"
tail -n +2 "$voices/truth.tsv" | cut -f1 | grep -E -- "${ONLY:-.}" >"$out/names.txt" || true
echo "reading $(wc -l <"$out/names.txt") voices, $jobs at once"
xargs -a "$out/names.txt" -P "$jobs" -I{} "$here/read_one.sh" "$bin" "$voices" "$out/each" {}
done=$(date +%s)
/usr/bin/python3 "$here/collect.py" "$voices/truth.tsv" "$out" "$bin" \
  "voices made in $((made - start)) s, read in $((done - made)) s ($jobs at once)"
echo "wrote $out/readings.tsv and $out/summary.txt"
