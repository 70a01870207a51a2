// Sound Blaster instrument files (.SBI): one OPL2 instrument, as instrument
// banks and trackers exchange them, in and out of the 16 instrument bytes
// of an AdLib sound.
#pragma once
#include <string>

#include "platform/bytes.h"
#include "platform/result.h"

// The instrument bytes an SBI file holds: the game's 16 (the block, which
// belongs to the notes, is not among them).
constexpr size_t kSbiInstrumentBytes = 16;

struct SbiInstrument {
  std::string name;  // up to 31 characters
  Bytes instrument;  // kSbiInstrumentBytes, in the game's order
};

// The 52-byte file: the signature, the name (cut to 31 characters,
// zero-terminated) and the first 16 bytes of the game's instrument (missing
// bytes as 0).
Bytes writeSbiFile(const Bytes& instrument, const std::string& name);

// The instrument of an SBI file; the cause as a sentence when it is none.
// Files of 51 bytes (the last padding byte missing) and longer files (the
// bytes after the instrument ignored) are read too.
Result<SbiInstrument, std::string> readSbiFile(const Bytes& file);
