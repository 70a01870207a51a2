#!/bin/sh
# Plays what the arguments name (PLAYSOUND.DAT when there are none) with the
# player unpacked beside this file.
[ $# -gt 0 ] || set -- PLAYSOUND.DAT
exec ./VOXTRAM.EXE "$@"
