// OMBRELIX.TXT, which names the file a run without arguments opens: its last
// line, and what opening that name runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/identify.h"

namespace {

// Whether the text ends with the line and at most one line end, after the
// start of the text or another line end.
bool endsWithLine(const Bytes& text, const std::string& line) {
  for (const char* end : {"", "\r", "\n", "\r\n"}) {
    const std::string tail = line + end;
    if (!endsWith(text, tail)) continue;
    const size_t before = text.size() - tail.size();
    if (before == 0 || text[before - 1] == '\r' || text[before - 1] == '\n') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes text(reinterpret_cast<const char*>(data), size);
  const std::string line = startFileLine(text);
  if (line.find_first_of("\r\n") != std::string::npos || !endsWithLine(text, line)) std::abort();
  fileRunOf(line, lastChars(line, 4), text, FilesBeside{});
  return 0;
}
