#include "app/file_access.h"

#include <optional>
#include <utility>

#include "app/errors.h"
#include "exe/executable_image.h"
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

Bytes searchableExecutable(Console& console, const std::string& path, const Bytes& file) {
  Result<ExecutableImage, ExecutableFault> image = readableExecutable(file);
  if (!image) {
    const ExecutableFault& fault = image.error();
    reportProblem(console, path,
                  std::string("The executable is packed with ") + lzexeVersionText(fault.packedWith) +
                      " but cannot be unpacked:\n" + lzexeErrorText(fault.error) + "\n");
  }
  if (image.value().packedWith != LzexeVersion::NotPacked)
    printText(console, path + " is packed with " + lzexeVersionText(image.value().packedWith) +
                           ": unpacked in memory (the file is not changed).\n");
  return std::move(image).value().bytes;
}
