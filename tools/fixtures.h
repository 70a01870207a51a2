// Builders of sound files made entirely by our own code, shared by the demo
// tool and the tests.
#pragma once
#include <string>
#include <vector>

#include "platform/bytes.h"

struct SndSound {
  Bytes words;  // tone words with the closing FF FF, or empty for no sound
  int priority = 0;
  Bytes name;   // up to 12 bytes
};

// An SND file as this program writes it.
Bytes buildSndFile(const std::vector<SndSound>& sounds);
// A dozen short synthetic sounds for the demo.
std::vector<SndSound> demoSndSounds();
