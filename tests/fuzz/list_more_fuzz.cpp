// LISTMORE.DAT: a file the reader takes must be exactly what the writer makes
// of what it read (an older version: what the writer makes reads back the same).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "exchange/list_more.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  const std::optional<ListMore> more = parseListMore(file);
  if (!more) return 0;
  // A file of the version the writer writes comes back byte for byte; an
  // older one is read as the present version then writes it.
  const Bytes written = listMoreBytes(*more);
  if (byteAt(written, 4) == byteAt(file, 4) && written != file) std::abort();
  const std::optional<ListMore> again = parseListMore(written);
  if (!again || listMoreBytes(*again) != written) std::abort();
  return 0;
}
