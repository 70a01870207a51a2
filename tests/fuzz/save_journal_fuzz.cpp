// The record a killed change leaves in a folder: whatever a folder holds under
// its name is read, and only a record that reads back as written is acted on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/save_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes text(reinterpret_cast<const char*>(data), size);
  const std::optional<SaveJournal> journal = decodeJournal(text);
  if (!journal) return 0;
  // Every name it gives is a plain name of the folder or one of the program's own.
  for (const JournalEntry& e : journal->entries)
    if (!isPlainFileName(e.target) || isOwnName(e.target) || !isTemporaryName(e.temporary) ||
        (!e.kept.empty() && !isKeptName(e.kept)))
      std::abort();
  if (encodeJournal(*journal) != text) std::abort();
  return 0;
}
