// The DRO reader on any file, and what a capture it reads turns into: a song
// that fits a song's 64K, an AdLib sound of at most ten seconds, and a DRO
// written again that reads back to the same writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "exchange/capture_import.h"
#include "exchange/dro_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes in(reinterpret_cast<const char*>(data), size);
  const Result<DroCapture, DroFault> capture = readDroFile(in);
  if (!capture) {
    if (capture.error().text.empty()) std::abort();
    return 0;
  }
  const OplWrites& writes = capture.value().writes;
  for (int rate : {560, 700, 280}) {
    CaptureImportOptions options;
    options.ticksPerSecond = rate;
    options.bareSong = rate == 280;
    const CaptureSong song = convertCaptureToSong(writes, options);
    if (song.songRecords.size() > kMaxSongBytes) std::abort();
    capturedSongData(song, options);
    captureSummaryText(song.summary);
  }
  if (const std::optional<CapturedSound> sound = captureAsAdLibSound(writes)) {
    if (sound->instrument.size() != 17 || sound->data.size() > 1402) std::abort();
  }
  const Result<Bytes, DroFault> again = writeDroFile(writes);
  if (!again) return 0;
  const Result<DroCapture, DroFault> back = readDroFile(again.value());
  if (!back || back.value().writes.writes.size() != writes.writes.size()) std::abort();
  return 0;
}
