// Reading Standard MIDI Files (format 0 and 1) into one time-ordered list of
// channel messages with their times in seconds, through libsmf. The file is
// first checked and rewritten in a plain form that libsmf reads safely (see
// midi_file.cpp); no input can make it print, abort or read outside the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

enum class MidiReadError {
  None,
  NotMidi,            // no "MThd" header (also not inside a RIFF RMID file)
  UnsupportedFormat,  // format 2 (independent sequences) or higher
  Damaged,            // a header that cannot be read, or no track chunk
  TooLarge,           // more than 4 MiB
};

struct MidiChannelEvent {
  double seconds = 0;
  uint8_t status = 0;  // 0x80-0xEF
  uint8_t data1 = 0;
  uint8_t data2 = 0;   // 0 for program change and channel pressure
};

struct MidiFileContent {
  MidiReadError error = MidiReadError::None;
  int format = 0;
  int tracks = 0;  // track chunks read
  // Tracks whose chunk the file cuts short or that hold an event that cannot
  // be read: they are taken up to that point.
  int tracksCutShort = 0;
  std::vector<MidiChannelEvent> events;
  double lengthSeconds = 0;  // up to the last End of Track
};

MidiFileContent readMidiFile(const Bytes& file);

// Whether a file is to be read as MIDI: its name ends ".MID", ".MIDI" or
// ".RMI" (in any case), or its bytes begin as a Standard MIDI File or a RIFF
// RMID file does, whatever it is called.
bool isMidiFile(const std::string& fileName, const Bytes& content);
