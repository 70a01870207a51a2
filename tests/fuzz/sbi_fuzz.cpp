// The SBI reader on any file: an instrument it reads is written again and
// reads back to the same bytes and name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "exchange/sbi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes in(reinterpret_cast<const char*>(data), size);
  const Result<SbiInstrument, std::string> sbi = readSbiFile(in);
  if (!sbi) return 0;
  if (sbi.value().instrument.size() != kSbiInstrumentBytes || sbi.value().name.size() > 32) std::abort();
  const Result<SbiInstrument, std::string> back = readSbiFile(writeSbiFile(sbi.value().instrument, sbi.value().name));
  if (!back || back.value().instrument != sbi.value().instrument) std::abort();
  if (sbi.value().name.size() < 32 && back.value().name != sbi.value().name) std::abort();
  return 0;
}
