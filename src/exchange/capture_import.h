// A capture of the AdLib chip (a DOSBox DRO file) made into what the games
// play: an IMF song at the game's tempo, or, for a capture of one short
// voice, an AdLib sound effect.
//
// - Song: every write of the first register bank becomes a record, in order.
//   Its tick is its time in the capture (from the first write on) at the
//   game's rate, rounded to the nearest tick; each time is rounded on its
//   own, so the rounding never adds up. Delays of more than 32767 ticks go
//   into extra records of register 0, as the editor reads delays signed.
//   Writes to the second bank (an OPL3's registers 100-1FF, a dual OPL2's
//   second chip) have no place in a song and are dropped and counted; writes
//   of waveform select (register 01) that leave it as the game keeps it
//   (20) repeat what the game has done before any song and are left out, as
//   are the writes to the timers (registers 02-04: the AdLib detection of a
//   game's start, which makes no sound).
//   The records stop at kMaxSongBytes, every voice released at the end.
// - AdLib sound: one voice keyed on, for at most kMaxCapturedSoundSeconds.
//   The instrument is the voice's registers at its first key-on (the block
//   of that key-on is the sound's octave); from there on, one note byte
//   every 1/140 s: the voice's F-number low byte while it is keyed on, 0
//   when it is not, up to the step of its last key-off.
#pragma once
#include <optional>
#include <string>

#include "audio/opl_writes.h"
#include "music/imf_song.h"
#include "platform/bytes.h"

constexpr double kMaxCapturedSoundSeconds = 10.0;

struct CaptureImportOptions {
  int ticksPerSecond = kTicksPerSecond;  // the game's IMF rate
  bool bareSong = false;                 // type 0 (the records alone) rather than type 1 with a tag
  std::string name;                      // the capture file's name, for the tag
};

struct CaptureSummary {
  uint64_t writes = 0;      // register writes the song or sound was made of
  int voices = 0;           // voices keyed on in the first bank
  double seconds = 0;       // its length
  uint64_t secondBank = 0;  // writes to the second bank, dropped
  bool cutToFit = false;    // the song ends before the capture does
};

struct CaptureSong {
  Bytes songRecords;
  CaptureSummary summary;
};
// The capture as song records at options.ticksPerSecond; the times of
// `capture` may be in any unit (DRO: milliseconds).
CaptureSong convertCaptureToSong(const OplWrites& capture, const CaptureImportOptions& options);
// The song's data as an entry stores it: type 1 with the file's name as its
// name tag and "Converted from DOSBox capture" as its comment, or type 0.
Bytes capturedSongData(const CaptureSong& song, const CaptureImportOptions& options);

struct CapturedSound {
  Bytes data;        // note bytes and the closing byte, as an AdLib entry holds them
  Bytes instrument;  // the 17 instrument bytes, the block last
  CaptureSummary summary;
};
// The capture as an AdLib sound, when it plays one voice for at most
// kMaxCapturedSoundSeconds; none otherwise.
std::optional<CapturedSound> captureAsAdLibSound(const OplWrites& capture);

// "DRO: 1520 writes on 3 voices, 95.2 seconds." with what was dropped or cut
// (within the 80 columns of the screen).
std::string captureSummaryText(const CaptureSummary& summary);
