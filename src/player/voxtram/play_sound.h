// The sound player's side of PLAYSOUND.DAT: reading the one sound the editor
// hands over.
#pragma once
#include <cstdint>

#include "platform/bytes.h"

struct PlaySound {
  bool adLib = false;
  Bytes tones;       // PC speaker: one timer value / 60 per tone, 0 silent
  Bytes instrument;  // AdLib: the 16 instrument bytes
  uint8_t octave = 0;
  Bytes notes;       // AdLib: F-number low bytes, 0 key-off, each written twice
};

// Reads PLAYSOUND.DAT: length n (32-bit), priority (16-bit), then either n
// tones and an end byte (PC speaker) or 16 instrument bytes, the octave, n
// notes and an end byte (AdLib). Which one it is follows from the file size;
// false for any other size.
bool parsePlaySound(const Bytes& file, PlaySound& sound);
