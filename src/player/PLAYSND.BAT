#!/bin/sh
# Plays PLAYSOUND.DAT of the current folder with the player unpacked beside it.
exec ./VOXTRAM.EXE PLAYSOUND.DAT
