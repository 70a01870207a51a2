#!/usr/bin/env bash
# The real window under Xvfb: keys sent with xdotool must reach the editor,
# and the window must show exactly the picture that the key script backend
# snapshots for the same keys, scaled by a whole factor without smoothing.
# Usage: window_xvfb.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$(cd "$1" && pwd)"

if ! command -v Xvfb >/dev/null; then
  echo "window_xvfb: SKIPPED, Xvfb is not installed (Debian package xvfb; scripts/setup installs it)"
  exit 0
fi
convert=/usr/bin/convert
[ -x "$convert" ] || convert="$(command -v convert || true)"
# Each tool with the Debian package that brings it (scripts/setup installs them).
for pair in "xdotool:xdotool" "xwd:x11-apps" "${convert:-convert}:imagemagick"; do
  tool="${pair%%:*}"
  if [ -z "$tool" ] || ! command -v "$tool" >/dev/null; then
    echo "window_xvfb: FAIL, ${tool:-convert} is missing (Debian package ${pair##*:}; scripts/setup installs it)"
    exit 1
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "window_xvfb: FAIL, $*"
  exit 1
}

# Xvfb picks a free display itself and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11
export ASAN_OPTIONS=detect_leaks=0

"$build/ombrelix-mkdemo" "$work/demo" || fail "ombrelix-mkdemo failed"
# The player package belongs beside the sound file; without it a notice comes first.
[ -f "$build/OMBRELIX.DAT" ] && cp "$build/OMBRELIX.DAT" "$work/demo/"
target="$(cat "$work/demo/DEFAULT")"
# The same keys as key script names and as X key names: cursor keys, and a
# letter that arrives as typed text (A moves into the AdLib panel).
keys=(Down Down Right PgDn a Down)
xkeys=(Down Down Right Page_Down a Down)

# The picture the script backend draws just before the Esc that follows the keys.
printf '%s\n' "${keys[@]}" Esc >"$work/keys"
(cd "$work/demo" && OMBRELIX_CONSOLE=script OMBRELIX_KEYS="$work/keys" OMBRELIX_SNAPSHOT="$work/snapshot.png" \
  "$build/ombrelix" "$target" >/dev/null 2>"$work/script.err") || fail "script run failed: $(cat "$work/script.err")"
"$convert" "$work/snapshot.png" -depth 8 "rgb:$work/expected.rgb" || fail "cannot read the snapshot"

(cd "$work/demo" && exec env OMBRELIX_CONSOLE=window "$build/ombrelix" "$target" >"$work/window.out" 2>&1) &
app_pid=$!

window=""
for _ in $(seq 100); do
  window="$(xdotool search --name '^Ombrelix$' 2>/dev/null | head -n1)"
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the editor ended before its window appeared: $(cat "$work/window.out")"
  sleep 0.1
done
[ -n "$window" ] || fail "no window named Ombrelix appeared"

# Captures the window and brings it to 640x480 by taking every k-th pixel.
capture() {
  xwd -silent -id "$window" >"$work/capture.xwd" 2>/dev/null || return 1
  read -r width height < <("$convert" "$work/capture.xwd" -format '%w %h' info:)
  local k=$((width / 640))
  if [ "$k" -lt 1 ] || [ $((k * 640)) -ne "$width" ] || [ $((k * 480)) -ne "$height" ]; then
    echo "window is ${width}x${height}, not a whole multiple of 640x480" >"$work/capture.why"
    return 1
  fi
  scale=$k
  "$convert" "$work/capture.xwd" -filter point -sample 640x480 -depth 8 "rgb:$work/actual.rgb"
}

# Waits until the window shows the expected picture, or until it has not
# changed for several captures in a row.
settle() {
  local previous="" now same=0
  for _ in $(seq 60); do
    if capture; then
      cmp -s "$work/actual.rgb" "$work/expected.rgb" && return 0
      now="$(md5sum <"$work/actual.rgb")"
      if [ "$now" = "$previous" ]; then same=$((same + 1)); else same=0; fi
      [ "$same" -ge 6 ] && return 1
      previous="$now"
    fi
    sleep 0.1
  done
  return 1
}

# Keys go to the window that has the input focus; there is no window manager to give it.
for _ in $(seq 20); do
  xdotool windowfocus --sync "$window" 2>/dev/null && break
  sleep 0.1
done
capture || fail "cannot capture the window: $(cat "$work/capture.why" 2>/dev/null)"
for key in "${xkeys[@]}"; do
  xdotool key --clearmodifiers "$key"
  sleep 0.1
done
if ! settle; then
  cp "$work/snapshot.png" /tmp/window_xvfb_expected.png
  "$convert" -size 640x480 -depth 8 "rgb:$work/actual.rgb" /tmp/window_xvfb_actual.png
  fail "the window differs from the snapshot (kept /tmp/window_xvfb_expected.png and /tmp/window_xvfb_actual.png)"
fi
# Every window pixel, not only every k-th: the snapshot blown up by whole pixels.
"$convert" "$work/snapshot.png" -sample "$((scale * 100))%" -depth 8 "rgb:$work/expected_full.rgb"
"$convert" "$work/capture.xwd" -depth 8 "rgb:$work/actual_full.rgb"
cmp -s "$work/expected_full.rgb" "$work/actual_full.rgb" || fail "the window is not the snapshot scaled ${scale}x by whole pixels"

# A change (Home and N rename the first sound to 5), then Ctrl+C acts as
# Esc: it asks before leaving; n stays, and Esc asks again, y leaves.
for key in Home n 5 Return ctrl+c n Return; do
  xdotool key --clearmodifiers "$key"
  sleep 0.1
done
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "the editor ended although leaving was answered with n"
for key in Escape y Return; do
  xdotool key --clearmodifiers "$key"
  sleep 0.1
done
status=""
for _ in $(seq 100); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid"
    status=$?
    app_pid=""
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || fail "the editor did not end after Esc and y"
[ "$status" -eq 0 ] || fail "the editor ended with status $status: $(cat "$work/window.out")"
echo "window_xvfb: PASS (window scaled ${scale}x)"
