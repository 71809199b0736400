#!/usr/bin/env bash
# Installs the build as a package would (prefix /usr, into a temporary root)
# and checks that every file lands where the freedesktop layout puts it,
# that the desktop entry and the metainfo name each other, the program
# and the icon, and that both validators accept them.
# Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
id=io.github.trimora.Trimora

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >/dev/null

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Every installed file is in one of the places an application may use.
allowed="^usr/bin/trimora$
^usr/share/applications/$id\\.desktop$
^usr/share/metainfo/$id\\.metainfo\\.xml$
^usr/share/icons/hicolor/scalable/apps/$id\\.svg$
^usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/$id\\.png$
^usr/share/doc/trimora/[^/]+$"
stray=$(find "$root" ! -type d -printf '%P\n' | grep -Ev "$allowed" || true)
[ -z "$stray" ] || fail "installed where it does not belong: $stray"

for f in usr/bin/trimora usr/share/applications/$id.desktop \
         usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg \
         usr/share/icons/hicolor/48x48/apps/$id.png \
         usr/share/doc/trimora/copyright usr/share/doc/trimora/manual.md; do
  [ -f "$root/$f" ] || fail "missing: $f"
done
[ -x "$root/usr/bin/trimora" ] || fail "the program is not executable"

# Each icon is what its folder says: an SVG in scalable, a PNG of the
# folder's size elsewhere.
while IFS=: read -r path kind; do
  folder=${path#"$root"/usr/share/icons/hicolor/}
  folder=${folder%%/*}
  case "$folder" in
    scalable) want="SVG Scalable Vector Graphics image" ;;
    *) want="PNG image data, ${folder/x/ x },*" ;;
  esac
  # shellcheck disable=SC2053  # the wanted kind is a pattern
  [[ ${kind# } == $want ]] || fail "icon in $folder is:$kind"
done < <(file -N "$root"/usr/share/icons/hicolor/*/apps/*)

# The desktop entry starts the installed program with the chosen paths and
# shows the installed icon.
entry=$root/usr/share/applications/$id.desktop
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = "trimora %F" ] || fail "Exec is '$(key Exec)'"
[ "$(key Icon)" = "$id" ] || fail "Icon is '$(key Icon)'"

desktop-file-validate "$entry" || fail "desktop-file-validate"

# The default opener of nothing, not even where no other program claims a
# type (a fresh home, the package's entries alone): opening a style sheet,
# a script or a page from the file manager never starts a run. It claims
# no type at all, so nothing lists it either.
[ -z "$(key MimeType)" ] || fail "claims the types '$(key MimeType)'"
apps=$root/usr/share/applications
update-desktop-database "$apps"
! grep -q "$id\.desktop" "$apps/mimeinfo.cache" 2>/dev/null || fail "listed in mimeinfo.cache"
if command -v xdg-mime >/dev/null; then
  home=$root/home
  mkdir -p "$home"
  for type in text/css text/javascript application/javascript application/x-php \
              application/x-asp inode/directory text/html application/xhtml+xml image/png; do
    opener=$(env -i PATH="$PATH" HOME="$home" XDG_DATA_DIRS="$root/usr/share" \
      xdg-mime query default "$type")
    [ "$opener" != "$id.desktop" ] || fail "the default opener of $type"
  done
fi
# Validates the metainfo and finds the desktop entry it names in the tree.
appstreamcli validate-tree --no-net --strict "$root/usr" || fail "appstreamcli validate-tree"

[ "$failures" -eq 0 ]
