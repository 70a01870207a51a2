// LISTMORE.DAT: a file of the current version that the reader takes must be
// exactly what the writer makes of what it read (an older version is written
// back in the current one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "exchange/list_more.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  const std::optional<ListMore> more = parseListMore(file);
  if (more && more->hasLayout && listMoreBytes(*more) != file) std::abort();
  return 0;
}
