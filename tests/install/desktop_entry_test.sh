#!/usr/bin/env bash
# The desktop entries of an install pass desktop-file-validate, start the
# installed program (also from a prefix with a blank in its name), and the
# VOR type reaches the prefix's MIME and desktop databases, so a file
# manager opens a recording with the program.
#   desktop_entry_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/install-deps)"

prefix="$work/my prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
apps=$prefix/share/applications

for entry in qen qen-qz; do
  file=$apps/$entry.desktop
  desktop-file-validate "$file" || fail "$entry.desktop does not validate"
  exec_line=$(grep '^Exec=' "$file")
  [ "$exec_line" = "Exec=\"$prefix/bin/$entry\" %f" ] || fail "$entry.desktop: $exec_line"
  # The command as a launcher would run it, without the file argument.
  program=${exec_line#Exec=\"}
  program=${program%\" %f}
  out=$("$program" --version) || fail "$entry.desktop does not start the program"
  [ -n "$out" ] || fail "$entry.desktop: no version"
done
grep -qx 'MimeType=application/x-qen-vor;' "$apps/qen.desktop" || fail "qen.desktop claims no VOR type"
grep -qx 'Icon=qen' "$apps/qen.desktop" || fail "qen.desktop names another icon"

mime=$prefix/share/mime
grep -q '^[0-9]*:application/x-qen-vor:\*\.vor$' "$mime/globs2" ||
  fail "the MIME database of the prefix does not know *.vor: $(grep -i vor "$mime/globs2" || true)"
# With desktop-file-utils present the install also lists the handler.
if command -v update-desktop-database >/dev/null; then
  grep -q '^application/x-qen-vor=.*qen\.desktop' "$apps/mimeinfo.cache" ||
    fail "no handler for the VOR type in mimeinfo.cache"
fi

# A reserved character in the path is escaped as the desktop entry rules ask.
dollar="$work/pre\$fix"
"$cmake" --install "$build" --prefix "$dollar" >/dev/null
grep -qxF "Exec=\"$work/pre\\\\\$fix/bin/qen\" %f" "$dollar/share/applications/qen.desktop" ||
  fail "escaping: $(grep '^Exec=' "$dollar/share/applications/qen.desktop")"
desktop-file-validate "$dollar/share/applications/qen.desktop" || fail "escaped entry does not validate"
echo "desktop entries valid"
