#!/usr/bin/env bash
# scripts/check-shape passes on the sources as they are and fails, naming
# the line, on each breach planted into a copy of them: an include against
# the layers, a window naming a global of the recording, the edition or the
# results folder, and a settings record indexed by a bare slot number,
# directly, through a name bound to it or through a parameter of its type.
#   check_shape_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A copy of what the check reads; it lists the files with git.
repo=$work/repo
mkdir -p "$repo/scripts" "$repo/bench"
cp -r "$source_dir/src" "$repo/"
cp "$source_dir"/bench/*.cpp "$repo/bench/"
cp "$source_dir/scripts/check-shape" "$repo/scripts/"
git -C "$repo" init -q

"$repo/scripts/check-shape" >"$work/out" || fail "the sources as they are: $(cat "$work/out")"

# Appends text to file, runs the check, which must fail and name the
# planted line, and puts the file back.
plant() {
  local what=$1 file=$2 text=$3 needle=$4
  cp "$repo/$file" "$work/saved"
  printf '%s\n' "$text" >>"$repo/$file"
  if "$repo/scripts/check-shape" >"$work/out"; then
    fail "$what: check-shape passed"
  fi
  grep -qF "$file:" "$work/out" || fail "$what: not reported: $(cat "$work/out")"
  grep -qF -- "$needle" "$work/out" || fail "$what: the line is not shown: $(cat "$work/out")"
  cp "$work/saved" "$repo/$file"
  echo "ok: $what"
}

plant "an include of the state from the computation" src/statistics/LineFit.cpp \
  '#include "state/Variable.h"' 'state/Variable.h'
plant "a form reading the recording" src/plots/forms/THistForm.cpp \
  'namespace qen { int PlantedBeats() { return BeatSeries.BeatLast; } }' 'BeatSeries.BeatLast'
plant "a form reading the edition" src/plots/forms/THistForm.cpp \
  'namespace qen { int PlantedEdition() { return Edition == 1 ? 2 : 1; } }' 'Edition == 1'
plant "the family reading the results folder" src/window/AnalysisWindow.cpp \
  'namespace qen { std::string PlantedFolder() { return ResultsDir; } }' 'return ResultsDir'
plant "a slot by number" src/statistics/forms/TStatForm.cpp \
  'namespace qen { int64_t PlantedSlot(int d) { return DesktopSettings[size_t(d)][55]; } }' '[55]'
plant "a slot by number through a name bound to the record" src/spectra/forms/TARAnForm.cpp \
  "$(printf 'namespace qen {\nvoid PlantedAlias(int d)\n{\n    auto& p = DesktopSettings[size_t(d)];\n    p[55] = 1;\n}\n}')" 'p[55] = 1'
plant "a slot by number through a parameter of the record's type" src/spectra/forms/TFFTAnForm.cpp \
  "$(printf 'namespace qen {\nint64_t PlantedParameter(const ProfileRecord& profile)\n{\n    return profile[150];\n}\n}')" 'profile[150]'
plant "a slot by number through a parameter of the record template" src/statistics/forms/TTrendForm.cpp \
  "$(printf 'namespace qen {\nint64_t PlantedTemplate(SettingsRecord<SlotRecord::Common>& common)\n{\n    return common[22];\n}\n}')" 'common[22]'
