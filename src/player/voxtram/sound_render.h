// The sound player's side of PLAYSOUND.DAT: reading the one sound the editor
// hands over and turning it into 16-bit mono samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

constexpr int kOutputRate = 44100;
// The game's PC speaker service takes one tone every 1/140 s; AdLib notes
// arrive doubled in PLAYSOUND.DAT and are taken at 280 a second.
constexpr int kPcTonesPerSecond = 140;
constexpr int kAdLibNotesPerSecond = 280;
constexpr int kPitClock = 1193182;

struct PlaySound {
  bool adLib = false;
  Bytes tones;       // PC speaker: one timer value / 60 per tone, 0 silent
  Bytes instrument;  // AdLib: the 16 instrument bytes
  uint8_t octave = 0;
  Bytes notes;       // AdLib: F-number low bytes, 0 key-off
};

// Reads PLAYSOUND.DAT: length n (32-bit), priority (16-bit), then either n
// tones and an end byte (PC speaker) or 16 instrument bytes, the octave, n
// notes and an end byte (AdLib). Which one it is follows from the file size;
// false for any other size.
bool parsePlaySound(const Bytes& file, PlaySound& sound);

std::vector<int16_t> renderPcSpeaker(const Bytes& tones);
std::vector<int16_t> renderAdLib(const PlaySound& sound);
std::vector<int16_t> renderSound(const PlaySound& sound);

// A RIFF WAVE file of the samples: PCM, 16-bit, mono, kOutputRate.
Bytes waveFile(const std::vector<int16_t>& samples);
