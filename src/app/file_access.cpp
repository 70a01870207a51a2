#include "app/file_access.h"

#include <optional>
#include <utility>

#include "app/errors.h"
#include "platform/files.h"

void requireFile(Console& console, const std::string& path) {
  if (!fileExists(path)) reportError(console, path, ErrorCode::FileNotFound);
}

Bytes readWholeFile(Console& console, const std::string& path) {
  std::optional<Bytes> b = readFileBytes(path);
  if (!b) reportError(console, path, ErrorCode::FileNotFound);
  return std::move(*b);
}

bool writeWholeFile(Console& console, const std::string& path, const Bytes& content) {
  if (writeFileAtomic(path, content)) return true;
  showNotice(console, "Could not write " + path + " (nothing was changed).");
  return false;
}
