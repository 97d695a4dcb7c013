#!/usr/bin/env bash
# scripts/check-shape passes on the sources as they are and fails, naming
# the line, on each breach planted into a copy of them: an include against
# the layers, a window naming a global of the recording, the edition or the
# results folder, and a settings record indexed by a bare slot number,
# directly, through a name bound to it or through a parameter of its type,
# the values by number taken outside the settings files, a slot made outside
# state/SettingsSlots.h, a slot's number taken outside the settings files,
# and a window loading or storing its choices through the family's class.
# The breaches the build refuses (a record indexed by a number, a cast, a
# named constant, a slot's index or the other record's slot; a slot given a
# new number or made from values, a record made from values; a window
# calling Load() or Store() on its choices) are planted together below a
# window's includes, compiled once as the build compiles the window: the
# compiler must refuse each, naming the planted line.
#   check_shape_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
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
plant "the values by number outside the settings files" src/plots/forms/TScatForm.cpp \
  'namespace qen { int64_t PlantedFileValues() { return CommonSettings.FileValues()[55]; } }' 'FileValues()[55]'
plant "a slot made outside the slot table" src/statistics/forms/TStatForm.cpp \
  'namespace qen { int64_t PlantedMadeSlot() { return CommonSettings[CommonSlot{55, "mine"}]; } }' 'CommonSlot{55'
plant "a slot's number outside the settings files" src/plots/forms/TScatForm.cpp \
  'namespace qen { int PlantedNumber() { return SlotNumber::Of(common::SegmentLength); } }' 'SlotNumber::Of'
plant "a window loading its choices through the family's class" src/plots/forms/TScatForm.cpp \
  "$(printf 'namespace qen {\nstruct PlantedWindow : TScatForm {\n    void Reload() { static_cast<FamilyChoices&>(choices()).Load(); }\n};\n}')" 'FamilyChoices&'

# Compiles a copy of a source of the program, as the build compiles the
# source (its compile_commands.json), syntax only; prints what the compiler
# says and returns its status.
compile_copy() {
  local file=$1 copy=$2
  python3 - "$build_dir/compile_commands.json" "$source_dir/$file" "$copy" <<'PY'
import json, os, shlex, subprocess, sys
db, source, copy = sys.argv[1:4]
for entry in json.load(open(db)):
    if entry["file"] != source:
        continue
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a not in ("-c", source):
            kept.append(a)
    # The compiler's words in English, whatever the locale of the run.
    env = dict(os.environ, LC_ALL="C", LANGUAGE="")
    run = subprocess.run(kept + ["-fsyntax-only", copy], cwd=entry["directory"],
                         capture_output=True, text=True, env=env)
    sys.stdout.write(run.stdout + run.stderr)
    sys.exit(run.returncode)
sys.exit("not in the build's compile commands: " + source)
PY
}

# The breaches the build refuses go below the includes of a window's
# source, without its body: what the window sees, no more to compile. A copy
# with a named slot compiles, so that what the compiler refuses is the
# breach; the breaches go into one copy together, each in a function or
# class of its own, and the compiler must refuse each, naming its line (the
# last one holding its needle).
window=src/plots/forms/TScatForm.cpp
mkdir -p "$work/compile"
grep -E '^[[:space:]]*#[[:space:]]*include' "$source_dir/$window" >"$work/compile/includes"
copy=$work/compile/Planted.cpp
cp "$work/compile/includes" "$copy"
whats=() lines=()
refused() {
  local what=$1 text=$2 needle=$3
  printf '%s\n' "$text" >>"$copy"
  whats+=("$what")
  lines+=("$(grep -nF -- "$needle" "$copy" | tail -1 | cut -d: -f1)")
}

cp "$work/compile/includes" "$work/compile/Allowed.cpp"
printf '%s\n' 'namespace qen { int64_t PlantedNamed() { return CommonSettings[common::SegmentLength]; } }' \
  >>"$work/compile/Allowed.cpp"
compile_copy "$window" "$work/compile/Allowed.cpp" >"$work/out" 2>&1 ||
  fail "a copy of $window with a named slot does not compile: $(head -c 3000 "$work/out")"
echo "ok: a named slot compiles"

refused "a slot's index as a record index" \
  "$(printf 'namespace qen {\nint64_t PlantedIndex()\n{\n    const CommonSlot& slot = common::SegmentLength;\n    return CommonSettings[slot.index];\n}\n}')" \
  'CommonSettings[slot.index]'
refused "a named slot copied and given a new number" \
  "$(printf 'namespace qen {\nint64_t PlantedRenumbered()\n{\n    CommonSlot slot = common::SegmentLength;\n    slot.index = 55;\n    return CommonSettings[slot];\n}\n}')" \
  'slot.index = 55'
refused "a slot made from values" \
  'namespace qen { int64_t PlantedMade() { return CommonSettings[CommonSlot(55, "x")]; } }' 'CommonSlot(55'
refused "a slot made from values by a named slot's type" \
  "$(printf 'namespace qen {\nint64_t PlantedDecltype()\n{\n    const auto s = common::SegmentLength;\n    return CommonSettings[decltype(s){55, "x"}];\n}\n}')" \
  'decltype(s){55'
refused "a slot made from a braced list for a parameter" \
  "$(printf '#include "settings/ProfileSlots.h"\nnamespace qen { bool PlantedFind() { return FindSlot(1, {55, "name"}) != nullptr; } }')" \
  'FindSlot(1, {55'
refused "a record made from values by number" \
  "$(printf 'namespace qen {\nvoid PlantedRecord(const SlotValues& values)\n{\n    CommonSettings = CommonRecord(values);\n}\n}')" \
  'CommonRecord(values)'
refused "a cast number as a record index" \
  'namespace qen { int64_t PlantedCast() { return CommonSettings[size_t(55)]; } }' '[size_t(55)]'
refused "a named integer constant as a record index" \
  "$(printf 'namespace qen {\nconstexpr size_t PlantedSlotNumber = 55;\nint64_t PlantedConstant(int d)\n{\n    return DesktopSettings[size_t(d)][PlantedSlotNumber];\n}\n}')" \
  '[PlantedSlotNumber]'
refused "a braced number as a record index" \
  'namespace qen { int64_t PlantedBraced() { return CommonSettings[{55}]; } }' '[{55}]'
refused "a common slot indexing a display profile" \
  'namespace qen { int64_t PlantedOther(int d) { return DesktopSettings[size_t(d)][common::SegmentLength]; } }' \
  '[common::SegmentLength]'
refused "a window loading its choices" \
  "$(printf 'namespace qen {\nstruct PlantedLoader : TScatForm {\n    void Reload() { choices().Load(); }\n};\n}')" \
  'choices().Load()'
refused "a window storing its choices" \
  "$(printf 'namespace qen {\nstruct PlantedKeeper : TScatForm {\n    void Keep() { choices().Store(); }\n};\n}')" \
  'choices().Store()'

if compile_copy "$window" "$copy" >"$work/out" 2>&1; then
  fail "the build accepts every breach: ${whats[*]}"
fi
for i in "${!whats[@]}"; do
  # A slot made from values fails in its constructor, run while compiling:
  # GCC names the planted line as where that run began.
  grep -qE "Planted\.cpp:${lines[$i]}:[0-9]+:( error|   in .constexpr. expansion)" "$work/out" ||
    fail "${whats[$i]}: the error does not name line ${lines[$i]}: $(head -c 3000 "$work/out")"
  echo "ok: ${whats[$i]}"
done
