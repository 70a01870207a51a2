// The working state of the PC speaker sound editor and the steps that need
// no console: opening a sound in byte form, the graph window, the keys and
// the data stored back.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/archive_type.h"
#include "archive/sound_archive.h"
#include "console/console.h"
#include "platform/bytes.h"

constexpr int kGraphColumns = 78;

struct PcEditState {
  Bytes savedData;    // the entry's data as it was when the editor opened
  Bytes workSamples;  // one byte per tone (0 is silence), without the closing 0x00
  // 1-based; stands past the end after Tab on a sound shorter than 10 samples.
  int64_t cursor = 1;
  int penValue = 0;  // the sample under the cursor, 0 past the end
  // Word form: the tone word each sample was opened from, for the samples
  // the user has not changed, inserted or added (which have none); they are
  // stored as those words again, not converted back from their bytes.
  std::vector<std::optional<uint16_t>> sourceWords;
  bool edited = false;  // a key has changed the samples since the opening
};

enum class PcEditAction { Continue, Store, StoreAndPlay, Restore };

// The working copy of an entry's data, held in the given form.
PcEditState openPcEdit(const Bytes& data, SoundForm soundForm);
// The 1-based position of the leftmost sample on the graph.
int64_t firstShownSample(int64_t cursor, int64_t length);
// The value of sample `position` (1-based); 0 outside the sound.
int sampleAt(const PcEditState& s, int64_t position);
// Acts on one translated key (letters in upper case) and says what the
// editor does next with the entry.
PcEditAction applyPcEditKey(PcEditState& s, char key);
// The entry's data for the samples, in the given form (every sample converted).
Bytes pcEditResult(const Bytes& workSamples, SoundForm soundForm);
// The entry's data for the working copy: in word form the samples that kept
// their words are those words; a copy no key has changed is the data as
// opened, byte for byte.
Bytes storedPcData(const PcEditState& s, SoundForm soundForm);
// Draws the frame, the help and the graph of entry `row`.
void drawPcEditor(Console& console, int row, const SoundEntry& entry, const PcEditState& s);
