// The MIDI reader and both conversions on any file: the first byte chooses
// the rate and the song type, the rest is the MIDI file; the converted song
// goes back to MIDI and that file must read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "music/midi_export.h"
#include "music/midi_file.h"
#include "music/midi_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes in(reinterpret_cast<const char*>(data), size);
  const uint8_t choice = byteAt(in, 0);
  MidiImportOptions options;
  options.ticksPerSecond = (choice & 3) == 0 ? 560 : (choice & 3) == 1 ? 700 : 280;
  options.songType = choice & 4 ? ImportedSongType::RecordsOnly : ImportedSongType::LengthWordAndTag;
  options.name = "FUZZ.MID";
  const MidiImportResult result = convertMidiToImf(sliceFrom(in, 1), options);
  if (result.songRecords.size() > kMaxSongBytes) std::abort();
  importedSongData(result, options);
  midiImportSummaryText(result.summary);
  const MidiFileContent back = readMidiFile(convertImfToMidi(result.songRecords, options.ticksPerSecond));
  if (back.error != MidiReadError::None || back.tracksCutShort != 0) std::abort();
  // The raw bytes as IMF records.
  readMidiFile(convertImfToMidi(in, 560));
  return 0;
}
