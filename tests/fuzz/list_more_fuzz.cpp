// LISTMORE.DAT: a file the reader takes must be exactly what the writer makes
// of what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "exchange/list_more.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  const std::optional<ListMore> more = parseListMore(file);
  if (more && listMoreBytes(*more) != file) std::abort();
  return 0;
}
