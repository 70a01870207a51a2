#!/usr/bin/env bash
# scripts/run on a fresh copy of the source tree: it builds only the editor,
# its player package and the demo maker, optimised and without sanitizers,
# in build-run/ (no build/ of scripts/test's appears), and opens the demo.
# Usage: run_script.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source_dir="$(cd "$2" && pwd)"

fail() {
  echo "run_script: FAIL, $*"
  exit 1
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
tree="$work/tree"
mkdir "$tree"
tar -C "$source_dir" --exclude='./build' --exclude='./build-*' --exclude='./.git' -cf - . | tar -C "$tree" -xf - ||
  fail "cannot copy the source tree"
printf 'Esc\n' >"$work/keys"

start=$(date +%s)
OMBRELIX_CONSOLE=script OMBRELIX_KEYS="$work/keys" OMBRELIX_SCREENS="$work/screens" \
  "$tree/scripts/run" >"$work/out" 2>&1 || fail "scripts/run failed: $(tail -5 "$work/out")"
seconds=$(($(date +%s) - start))

grep -q 'Working with: .*AUDIO.CK4' "$work/screens" || fail "the demo's AUDIO.CK4 was not shown"
[ -x "$tree/build-run/ombrelix" ] || fail "no build-run/ombrelix"
[ -f "$tree/build-run/OMBRELIX.DAT" ] || fail "no build-run/OMBRELIX.DAT"
[ -e "$tree/build" ] && fail "scripts/run made build/, the folder of scripts/test"
for other in ombrelix_tests ombrelix-batch ombrelix-bench voxtram_fuzz; do
  [ -e "$tree/build-run/$other" ] && fail "scripts/run built $other, which the run does not need"
done
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$tree/build-run/CMakeCache.txt" || fail "build-run is not a Release build"
grep -q '^OMBRELIX_SANITIZE:BOOL=ON' "$tree/build-run/CMakeCache.txt" && fail "build-run is a sanitizer build"
# Built once, the next run starts at once.
start=$(date +%s)
OMBRELIX_CONSOLE=script OMBRELIX_KEYS="$work/keys" "$tree/scripts/run" >"$work/out" 2>&1 ||
  fail "the second scripts/run failed: $(tail -5 "$work/out")"
again=$(($(date +%s) - start))
[ "$again" -le 20 ] || fail "the second run took $again s"
echo "run_script: ok (first run $seconds s, second $again s)"
