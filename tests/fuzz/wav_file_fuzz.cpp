// The standard WAV reader on any bytes, and the conversion of what it reads
// into both PC speaker forms.
#include <cstddef>
#include <cstdint>

#include "audio/wav_file.h"
#include "exchange/recording_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  isStandardWav(file);
  // A few seconds at most, so that each input stays quick.
  const WavRecording r = readWavFile(file, 1 << 16);
  if (r.error == WavError::None)
    for (int form = 1; form <= 2; ++form) convertRecording(r.samples, r.rate, recordingOptionsFor(form));
  return 0;
}
