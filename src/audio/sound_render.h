// Sound effects as the games play them, rendered to 16-bit mono samples at
// kSampleRate: PC speaker tones in their byte and word forms, and AdLib
// sounds through the emulated OPL2 with the id engine's register layout.
#pragma once
#include <cstdint>
#include <vector>

#include "audio/opl_writes.h"
#include "audio/sample_rate.h"
#include "platform/bytes.h"

// The input clock of the programmable interval timer, in Hz.
constexpr uint64_t kPitClock = 1193182;
// Byte tones: value v programs the timer with v x 60; the sound service of
// the Keen 4-6 and Wolfenstein 3-D engines takes one tone every 1/140 s.
constexpr uint64_t kByteToneDivisorStep = 60;
constexpr uint64_t kByteTonesPerSecond = 140;
// Word tones (Keen 1-3): each word is the timer divisor itself, and the
// engine steps to the next word on the timer interrupt at kPitClock / 8192 Hz.
constexpr uint64_t kWordToneTimerDivisor = 8192;
constexpr uint64_t kWordToneEndMarker = 0xFFFF;
// AdLib sounds: one note byte every 1/140 s.
constexpr uint64_t kAdLibNotesPerSecond = 140;

// A rate of steps per second as the fraction perSecond / perUnit, so that the
// timer-driven rate of word tones is exact.
struct StepRate {
  uint64_t perSecond = 1;
  uint64_t perUnit = 1;
};
constexpr StepRate kByteToneRate{kByteTonesPerSecond, 1};
constexpr StepRate kWordToneRate{kPitClock, kWordToneTimerDivisor};

// The sample at which step k begins: floor(k x kSampleRate / rate), so steps
// never drift however many there are.
uint64_t stepStartSample(uint64_t step, StepRate rate);

// Byte-form tones, one byte per step (the closing byte excluded): 0 is
// silence, v sounds at kPitClock / (60 v) Hz.
std::vector<int16_t> renderPcSpeakerBytes(const Bytes& tones);
// Word-form tones, one word per step: 0 is silence, w sounds at kPitClock / w Hz.
std::vector<int16_t> renderPcSpeakerWords(const std::vector<uint16_t>& words);
// The tone words of word-form sound data (16-bit little-endian): every whole
// word before the first end word FFFF, or before the end of the data.
std::vector<uint16_t> pcToneWords(const Bytes& data);

// How the note bytes of an AdLib sound are laid out in time.
enum class AdLibNoteTiming {
  AsStored,  // one byte per note, kAdLibNotesPerSecond
  Doubled,   // every note written twice (PLAYSOUND.DAT), twice as many a second
};

struct AdLibSound {
  // Modulator and carrier byte pairs for the characteristic, scale/level,
  // attack/decay, sustain/release and waveform registers, then connection,
  // voice, mode and three unused bytes; missing bytes read as 0.
  Bytes instrument;
  uint8_t octave = 0;  // the block of every note
  Bytes notes;         // F-number low bytes, 0 for key-off; no closing byte
};
// The register writes of the sound on OPL channel 0 as the engine makes them:
// the card's state after start-up and the instrument at step 0, then each note
// byte at its step (perSecond steps a second; the sound lasts one step a note).
OplWrites adLibSoundWrites(const AdLibSound& sound, AdLibNoteTiming timing = AdLibNoteTiming::AsStored);
// The sound rendered from those writes.
std::vector<int16_t> renderAdLibSound(const AdLibSound& sound, AdLibNoteTiming timing = AdLibNoteTiming::AsStored);
