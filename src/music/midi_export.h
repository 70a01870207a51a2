// Conversion of IMF song records into a format-1 Standard MIDI File.
//
// - Tracks: a tempo track, then one track per OPL voice that plays (voice N
//   on MIDI channel N, 0-8, named "OPL voice N+1"), and a "Rhythm" track on
//   channel 10 when the song uses the OPL's rhythm mode (0xBD bit 5; bass
//   drum, snare, tom, cymbal and hi-hat as General MIDI keys 36, 38, 45, 49
//   and 42).
// - Notes: each key-on (B0-B8 bit 5 turning on) is a note-on, each key-off a
//   note-off, at the song's ticks. The register writes of one instant (the
//   records up to one with a delay) count as one change, so a key-off and
//   key-on at the same instant start a new note and an F-number written in
//   two halves is one pitch. A key-on and key-off within one instant make a
//   note that ends where it starts.
// - Pitch: the F-number and block give the note; the program change names the
//   bank instrument nearest to the voice's registers at the key-on, the key
//   is the one that plays that F-number on it (keyToFnumNote in opl_bank.h),
//   and what is left beyond the nearest semitone goes into the pitch bend
//   (range 2 semitones, set with RPN 0 at the start of each track). A pitch
//   change while the key is held bends the note when it stays within 2
//   semitones of it, else it ends the note and starts one at the new pitch.
// - Velocity: the carrier's total level above the instrument's, through the
//   curve the import uses (40 log10(velocity / 127) dB).
// - Time: the division is half the tick rate with the tempo at 120 beats a
//   minute (or the whole rate at 60 beats when the rate is odd), so one MIDI
//   pulse is one IMF tick and the file lasts as long as the song. Delays are
//   read as the games read them, unsigned.
//
// The file is written here: libsmf saves only to a path, and this layer works
// on bytes.
#pragma once
#include "platform/bytes.h"

// ticksPerSecond: the game's IMF rate (560, 700 or 280); 560 when not positive.
Bytes convertImfToMidi(const Bytes& songRecords, int ticksPerSecond);
