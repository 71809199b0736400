#!/bin/sh
# Property test of the minifiers over tests/fixtures/minify: minifies the
# corpus with the driver, then checks every result with the JavaScript and
# CSS parsers. Exits 77 (skipped) only when node or the parser modules are
# missing; install them with: npm ci --prefix tests/tools
#
#   run_minify_corpus.sh <minify_corpus program> <corpus folder> <work folder>
set -u
driver=$1 corpus=$2 work=$3
tools=$(dirname "$0")
if ! command -v node >/dev/null 2>&1; then
  echo "SKIPPED: node is not installed"; exit 77
fi
if [ ! -d "$tools/node_modules/acorn" ] || [ ! -d "$tools/node_modules/css-tree" ]; then
  echo "SKIPPED: parser modules missing; run: npm ci --prefix tests/tools"; exit 77
fi
rm -rf "$work" && mkdir -p "$work" || exit 1
"$driver" "$corpus" "$work" || exit 1
# Both checkers at once; each one's report is printed whole after both end.
node "$tools/check_js.mjs" "$corpus" "$work"/* > "$work.js.txt" 2>&1 &
js=$!
node "$tools/check_css.mjs" "$corpus" "$work"/* > "$work.css.txt" 2>&1
css=$?
wait $js
js=$?
cat "$work.js.txt" "$work.css.txt"
[ $js -eq 0 ] && [ $css -eq 0 ]
