// The LIST.TXT reader: line end repair and the entry and section lines.
#include <cstddef>
#include <cstdint>

#include "exchange/exchange_formats.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes text(reinterpret_cast<const char*>(data), size);
  const Bytes repaired = repairLineEnds(text);
  for (const auto& line : splitTextLines(repaired)) parseListLine(line);
  return 0;
}
