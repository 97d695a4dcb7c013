#!/usr/bin/env bash
# Installs into a temporary prefix, makes it read-only and starts the
# installed program as a new user would: a fresh HOME, another current
# folder, the installed example recording. The settings must appear in the
# per-user program folder and nothing may be written into the prefix (as
# root, permission bits stop no write, so the prefix is compared before and
# after instead of trusting them).
#   installed_program_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$(realpath "$2")
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share/qen
example=$share/QENsamples/QEN-Quilmeria_example.VOR

for f in bin/qen bin/qen-qz; do
  [ -x "$prefix/$f" ] || fail "$f is not installed"
done
for f in QENsystem.qwd QENcommon.qwd QENcustom.qwd QENstandard.qwd QENpresenta.qwd \
  qzQENsys.qwd qzQENcom.qwd qzQENcus.qwd qzQENsta.qwd qzQENpre.qwd intro.jpg example.jpg \
  QENsamples/QEN-Quilmeria_example.VOR QENsamples/QEN-Quilmeria_example.ema \
  QENsamples/QEN-Quilmeria_example.rec "QENsamples/QZ QEN-Quilmeria_example.VOR"; do
  [ -f "$share/$f" ] || fail "share/qen/$f is not installed"
done
for f in share/applications/qen.desktop share/applications/qen-qz.desktop \
  share/icons/hicolor/scalable/apps/qen.svg share/mime/packages/qen.xml; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -z "$(find "$prefix" -name '*.cfg')" ] || fail "settings files were installed"

chmod -R a-w "$prefix"
snapshot() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(snapshot)

# --help and --version answer on standard output, without a display.
for exe in qen qen-qz; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$exe" --version 2>"$work/err")
  [ ! -s "$work/err" ] || fail "$exe --version wrote to standard error"
  case $exe in
    qen) [[ $out =~ ^QEN\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "qen --version: $out" ;;
    qen-qz) [[ $out =~ ^QZ-QEN\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "qen-qz --version: $out" ;;
  esac
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$exe" --help)
  [[ $out == "Usage: $exe [RECORDING]"* ]] || fail "$exe --help: $out"
  [[ $out == *--version* ]] || fail "$exe --help names no --version"
done

home=$work/home
elsewhere=$work/elsewhere
mkdir -p "$home" "$elsewhere" "$work/runtime"
chmod 700 "$work/runtime"
# A message box at start-up (before QEN_QUIT_AFTER_MS is armed) would wait
# for an answer forever: the time limit turns it into a failure, so a start
# that is not quiet fails.
# The environment is a new user's; only the locale and the sanitizer options
# of the test run pass.
kept=()
for v in LANG LC_ALL ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  if [ -n "${!v:-}" ]; then kept+=("$v=${!v}"); fi
done
run() {
  local rc=0
  (cd "$elsewhere" && env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/runtime" "${kept[@]}" \
    QT_QPA_PLATFORM=offscreen QEN_QUIT_AFTER_MS=1500 timeout 60 "$@") >>"$work/program.log" 2>&1 ||
    rc=$?
  if [ "$rc" -ne 0 ]; then
    cat "$work/program.log" >&2
    [ "$rc" -ne 124 ] || fail "$* did not end: waiting on a message at start-up?"
    fail "$* ended with $rc"
  fi
}
run "$prefix/bin/qen" "$example"

own=$home/.local/share/Quilmeria/QEN
for f in QENsystem.cfg QENcommon.cfg QENcustom.cfg QENstandard.cfg QENpresenta.cfg \
  QENsystem.qwd intro.jpg QENsamples/QEN-Quilmeria_example.VOR; do
  [ -f "$own/$f" ] || fail "$own/$f is missing"
done
registry=$home/.config/Quilmeria/registry.ini
grep -q "ProgramDir=$own\$" "$registry" || fail "the registry does not name $own: $(cat "$registry")"
grep -q "=$example\$" "$registry" || fail "the example is not in the recent files: $(cat "$registry")"
# Inside the per-user folder, so kept relative to it.
grep -q "^Results directory=QENsamples"$'\r'"\?\$" "$own/QENsystem.cfg" ||
  fail "the results folder is not the per-user one: $(grep -a directory "$own/QENsystem.cfg")"
if grep -l -e "$prefix" -e "$build" "$own"/*.cfg; then
  fail "settings name the prefix or the build folder"
fi

# A second start, and the QZ edition's first, keep out of the prefix too.
run "$prefix/bin/qen"
run "$prefix/bin/qen-qz"
for f in qzQENsys.cfg qzQENcom.cfg qzQENcus.cfg qzQENsta.cfg qzQENpre.cfg; do
  [ -f "$own/$f" ] || fail "$own/$f is missing after the QZ edition's start"
done

after=$(snapshot)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the read-only prefix was written to"
fi
echo "installed program keeps its settings in $own"
