#include "app/file_access.h"

#include <utility>

#include "app/errors.h"
#include "app/workspace.h"
#include "platform/files.h"

bool fileExists(Workspace& ws, const std::string& path, bool required) {
  const bool present = fileLength(path) > 0;
  if (!present && required) reportError(ws, path, ErrorCode::FileNotFound);
  return present;
}

Bytes readWholeFile(Workspace& ws, const std::string& path) {
  std::optional<Bytes> b = readFileBytes(path);
  if (!b) reportError(ws, path, ErrorCode::FileNotFound);
  return std::move(*b);
}

bool writeWholeFile(Workspace& ws, const std::string& path, const Bytes& content) {
  if (writeFileAtomic(path, content)) return true;
  showNotice(ws, "Could not write " + path + " (nothing was changed).");
  return false;
}
