// The readers of raw sound files, sound waves and sound bitmaps on any bytes,
// into both forms.
#include <cstddef>
#include <cstdint>

#include "exchange/exchange_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  for (const SoundForm form : {SoundForm::Byte, SoundForm::Word}) {
    SoundEntry raw, wave, bitmap;
    readRawSound(file, form, ListSection::AdLib, raw);
    readSoundWave(file, form, ListSection::AdLib, wave);
    readSoundBitmap(file, form, bitmap);
  }
  return 0;
}
