// The key changes of IMF song records, instant by instant. An instant is the
// run of records up to and including the first one with a delay: the game
// writes them all before it waits, so a key-off and a key-on of one voice in
// one instant start a new note, and a key-on and key-off in one instant make
// a note of no length. Registers B0-B8 key the nine melodic voices (bit 5),
// register BD the five rhythm-mode drums (bits 4 to 0).
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "music/opl_bank.h"
#include "music/opl_pitch.h"
#include "platform/bytes.h"

constexpr uint8_t kRhythmRegister = 0xBD;

// The OPL2's registers as the records have set them so far.
using OplRegisters = std::array<uint8_t, 256>;

struct KeyInstant {
  std::array<bool, kOplVoices> keyedOn{};   // the voice's key went from off to on
  std::array<bool, kOplVoices> keyedOff{};  // and from on to off
  std::array<OplPitch, kOplVoices> pitchAtKeyOn{};  // the pitch it was keyed on at
  uint8_t drumsOn = 0;   // BD bits 4 to 0 that went from 0 to 1
  uint8_t drumsOff = 0;  // and from 1 to 0
  int64_t delay = 0;     // ticks to the next instant (the delay word read unsigned)
};

// Calls `visit` for every instant of the records in order, with `registers`
// holding what the instant's records wrote.
void walkKeyInstants(const Bytes& records, OplRegisters& registers, const std::function<void(const KeyInstant&)>& visit);
