#!/usr/bin/env bash
# Image optimizer side by side with two reference PNG tools on the same files.
#
#   bench/images_compare.sh [FOLDER]
#
# FOLDER holds the PNG and JPEG files to measure. Without it the script takes
# the sample pictures of a Debian package (downloaded with apt-get, not
# installed), or, when that is not possible, a synthetic set. The reference
# tools (Debian packages optipng and zopfli) are optional: missing ones are
# skipped. BUILD_DIR names the build folder (default: build).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
bench=$build/bench/images_bench
[ -x "$bench" ] || { echo "build first: $bench is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

set_dir=${1:-}
if [ -z "$set_dir" ]; then
  set_dir=$work/set
  mkdir -p "$set_dir"
  if (cd "$work" && apt-get download python3-skimage >/dev/null 2>&1); then
    dpkg-deb -x "$work"/python3-skimage_*.deb "$work/pkg"
    find "$work/pkg" -path '*skimage/data/*' \( -name '*.png' -o -name '*.jpg' \) -exec cp {} "$set_dir" \;
    echo "files: the sample pictures of python3-skimage"
  else
    "$bench" --generate "$set_dir" >/dev/null
    echo "files: a synthetic set"
  fi
fi

pngs=()
while IFS= read -r -d '' f; do pngs+=("$f"); done < <(find "$set_dir" -type f -iname '*.png' -print0 | sort -z)
total_in=0
for f in "${pngs[@]}"; do total_in=$((total_in + $(stat -c %s "$f"))); done
echo "${#pngs[@]} PNG files, $total_in bytes"
echo

"$bench" "$set_dir"
echo

# run_tool LABEL COMMAND...: the command gets IN and OUT appended.
run_tool() {
  local label=$1; shift
  local out=$work/out-$label
  mkdir -p "$out"
  local start end total=0
  start=$(date +%s.%N)
  for f in "${pngs[@]}"; do
    local dest=$out/$(basename "$f")
    "$@" "$f" "$dest" >/dev/null 2>&1 || true
    # A tool that wrote nothing, or something larger, leaves the file as it was.
    if [ ! -s "$dest" ] || [ "$(stat -c %s "$dest")" -ge "$(stat -c %s "$f")" ]; then cp "$f" "$dest"; fi
    total=$((total + $(stat -c %s "$dest")))
  done
  end=$(date +%s.%N)
  local saved=$((total_in - total))
  printf "%-14s %5d files  %11d -> %11d bytes  saved %10d (%5.2f%%)  %8.2f s\n" "$label" "${#pngs[@]}" \
    "$total_in" "$total" "$saved" "$(echo "100 * $saved / $total_in" | bc -l)" "$(echo "$end - $start" | bc -l)"
}

optipng_o2() { optipng -quiet -o2 -out "$2" "$1"; }
zopflipng_default() { zopflipng -y "$1" "$2"; }

if command -v optipng >/dev/null; then run_tool "optipng -o2" optipng_o2; else echo "optipng not installed: skipped"; fi
if command -v zopflipng >/dev/null; then run_tool "zopflipng" zopflipng_default; else echo "zopflipng not installed: skipped"; fi
