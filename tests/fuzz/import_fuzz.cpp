// The readers of raw sound files, sound waves and sound bitmaps on any bytes,
// into both forms.
#include <cstddef>
#include <cstdint>

#include "exchange/exchange_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  for (int form = 1; form <= 2; ++form) {
    SoundEntry raw, wave, bitmap;
    readRawSound(file, form, 2, raw);
    readSoundWave(file, form, 2, wave);
    readSoundBitmap(file, form, bitmap);
  }
  return 0;
}
