#!/usr/bin/env bash
# Renders the program's icon at the sizes of the hicolor theme from its one
# drawing, hicolor/scalable/apps/*.svg. The PNGs are kept in the repository,
# so the build needs no SVG renderer; run this after changing the drawing.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"

id=io.github.trimora.Trimora
for size in 16 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "hicolor/scalable/apps/$id.svg" \
    -o "hicolor/${size}x${size}/apps/$id.png"
done
