#!/usr/bin/env bash
# cmake --install into a temporary prefix: the binaries, the help, the icon,
# a valid desktop entry whose Exec starts the editor in the folder of the file
# it is given (as a file manager starts it), the MIME types by which the
# desktop knows the game files, and both manual pages, rendered without a
# warning and found by man under the prefix.
# Usage: desktop_install.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$(cd "$1" && pwd)"

fail() {
  echo "desktop_install: FAIL, $*"
  exit 1
}
# Each tool with the Debian package that brings it (scripts/setup installs them).
for pair in desktop-file-validate:desktop-file-utils man:man-db groff:groff-base \
  update-mime-database:shared-mime-info gio:libglib2.0-bin xmllint:libxml2-utils; do
  command -v "${pair%%:*}" >/dev/null || fail "${pair%%:*} is missing (Debian package ${pair##*:})"
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
prefix="$work/prefix"
export ASAN_OPTIONS=detect_leaks=0
env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 5 "$work/install.log")"

for f in bin/ombrelix bin/ombrelix-batch share/ombrelix/HELP.md share/ombrelix/OMBRELIX.DAT \
  share/applications/ombrelix.desktop share/mime/packages/ombrelix.xml \
  share/icons/hicolor/scalable/apps/ombrelix.svg share/man/man1/ombrelix.1 share/man/man1/ombrelix-batch.1; do
  [ -s "$prefix/$f" ] || fail "$f was not installed"
done
[ -x "$prefix/bin/ombrelix-batch" ] || fail "bin/ombrelix-batch is not executable"
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/ombrelix.svg" 2>"$work/svg.err" ||
  fail "the icon is not well-formed: $(cat "$work/svg.err")"

entry="$prefix/share/applications/ombrelix.desktop"
desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || fail "desktop-file-validate: $(cat "$work/validate.log")"
grep -qx "TryExec=$prefix/bin/ombrelix" "$entry" || fail "the entry does not name the installed editor: $(grep Exec "$entry")"

# Manual pages: rendered by man -l without a warning, found under the prefix,
# and every batch command described.
for page in ombrelix ombrelix-batch; do
  file="$prefix/share/man/man1/$page.1"
  MANWIDTH=80 man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.err" || fail "man -l $page.1 failed"
  [ -s "$work/$page.err" ] && fail "man -l $page.1 warns: $(head -n 3 "$work/$page.err")"
  grep -q "^NAME" "$work/$page.txt" || fail "$page.1 renders without a NAME section"
  [ "$(MANPATH="$prefix/share/man" man -w "$page" 2>/dev/null)" = "$file" ] || fail "man does not find $page under the prefix"
done
commands="$("$prefix/bin/ombrelix-batch" --help | sed -n 's/^  \([a-z][a-z0-9]*\) .*/\1/p')"
[ -n "$commands" ] || fail "ombrelix-batch --help lists no command"
for c in $commands; do
  grep -q "^       $c " "$work/ombrelix-batch.txt" || fail "ombrelix-batch.1 does not describe the command $c"
done

# The MIME types: the install brought the prefix's database up to date.
[ -s "$prefix/share/mime/mime.cache" ] || fail "the install did not update the MIME database of the prefix"
files="$work/files"
"$build/ombrelix-mkdemo" "$files" || fail "ombrelix-mkdemo failed"
cp "$files/AUDIO.CK4" "$files/AUDIOT.WL6"
cp "$files/SOUNDS.CK1" "$files/BANK.DAT"
printf 'SPK\0rest' >"$files/EFFECTS.BIN"
printf '\0\0\0\0' >"$files/SONG.IMF"
printf '\0\0\0\0' >"$files/SONG.WLF"
printf 'text\n' >"$files/NOTES.TXT"
printf 'no archive' >"$files/OTHER.VOL"
typeOf() {
  XDG_DATA_HOME="$work/nothing" XDG_DATA_DIRS="$prefix/share:/usr/share" \
    gio info -a standard::content-type "$files/$1" | sed -n 's/.*standard::content-type: //p'
}
while read -r name want; do
  got="$(typeOf "$name")"
  [ "$got" = "$want" ] || fail "$name is $got, not $want"
done <<'TABLE'
SOUNDS.CK1 application/x-keen-sound-bank
BANK.DAT application/x-keen-sound-bank
EFFECTS.BIN application/x-keen-sound-bank
AUDIO.CK4 application/x-keen-audio-data
AUDIOT.WL6 application/x-keen-audio-data
AUDIOHED.CK4 application/x-keen-audio-header
AUDIODCT.CK4 application/x-keen-audio-dictionary
COSMO1.VOL application/x-cosmo-archive
SONG.IMF audio/x-imf
SONG.WLF audio/x-imf
NOTES.TXT text/plain
TABLE
[ "$(typeOf OTHER.VOL)" != application/x-cosmo-archive ] || fail "any .VOL file is taken for a COSMO-type archive"
for type in $(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$prefix/share/mime/packages/ombrelix.xml"); do
  grep -q "^MimeType=.*$type;" "$entry" || fail "the desktop entry does not list $type"
done

# Started as a file manager starts it, in a folder whose name has a blank: a
# rebuild from an export's list saves the sound file beside the export
# folder, over the one there after a yes, and ends with a key.
game="$work/a folder"
mkdir -p "$game"
"$build/ombrelix-mkdemo" "$game/GAME" || fail "ombrelix-mkdemo failed"
"$prefix/bin/ombrelix-batch" export "$game/GAME/AUDIO.CK4" "$game/GAME/AUDIO" || fail "the export failed"
printf '> y\nx\n' >"$work/keys"
demo="$(md5sum <"$game/GAME/AUDIO.CK4")"
(cd "$work" && OMBRELIX_CONSOLE=script OMBRELIX_KEYS="$work/keys" gio launch "$entry" "$game/GAME/AUDIO/LIST.TXT") \
  >"$work/launch.log" 2>&1 || fail "gio launch failed: $(cat "$work/launch.log")"
# A saved data file ends with the trailer; the save is whole once its record
# of the change is gone. Coded again with the demo's dictionary, the data is
# the demo's own behind the trailer.
rebuilt() {
  [ "$(tail -c 4 "$game/GAME/AUDIO.CK4")" = "MoZa" ] && [ ! -e "$game/GAME/.ombrelix-journal" ] &&
    [ "$(head -c -6 "$game/GAME/AUDIO.CK4" | md5sum)" = "$demo" ]
}
for _ in $(seq 100); do
  rebuilt && break
  sleep 0.1
done
rebuilt || fail "the editor started from the desktop entry did not rebuild beside the export folder"
[ -e "$game/GAME/AUDIO/AUDIO.CK4" ] && fail "the rebuild was saved inside the export folder"
[ -e "$work/AUDIO.CK4" ] && fail "the editor started from the desktop entry ran in the folder gio was started in"
sleep 0.3
# From the desktop there is a display and no terminal: the editor opens its
# window without being told to.
if ! command -v Xvfb >/dev/null; then
  echo "desktop_install: PASS, without the window check (Xvfb is not installed: Debian package xvfb)"
  exit 0
fi
command -v xdotool >/dev/null || fail "xdotool is missing (Debian package xdotool)"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
cp "$build/OMBRELIX.DAT" "$game/GAME/"
(cd "$work" && env -u OMBRELIX_CONSOLE -u OMBRELIX_KEYS -u WAYLAND_DISPLAY DISPLAY=":$(head -n1 "$work/display")" \
  SDL_VIDEODRIVER=x11 gio launch "$entry" "$game/GAME/AUDIO.CK4") </dev/null >"$work/window.log" 2>&1 ||
  fail "gio launch failed: $(cat "$work/window.log")"
export DISPLAY=":$(head -n1 "$work/display")"
window=""
for _ in $(seq 100); do
  window="$(xdotool search --name '^Ombrelix$' 2>/dev/null | head -n1)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "started from the desktop entry with a display and no terminal, the editor opened no window"
for _ in $(seq 50); do
  xdotool search --name '^Ombrelix$' >/dev/null 2>&1 || break
  xdotool windowfocus "$window" key Escape 2>/dev/null
  sleep 0.2
done
xdotool search --name '^Ombrelix$' >/dev/null 2>&1 && fail "the editor's window did not close after Esc"
echo "desktop_install: PASS"
