#include "app/file_access.h"

#include <utility>

#include "app/errors.h"
#include "exe/executable_image.h"
#include "platform/save_journal.h"

namespace {

std::string notRegularText(const std::string& path, FileKind kind) {
  return path + " is not a regular file: it is " + fileKindWords(kind) + ".\n";
}

}  // namespace

void reportUnreadable(Console& console, const std::string& path, const FileError& error) {
  if (error.problem == FileProblem::NotRegular) reportProblem(console, path, notRegularText(path, error.kind));
  if (error.problem == FileProblem::System && (error.errorNumber == ENOENT || error.errorNumber == ENOTDIR))
    reportError(console, path, ErrorCode::FileNotFound);
  reportProblem(console, path, "Could not read the file" + causeOf(error) + ".\n");
}

void requireFile(Console& console, const std::string& path) {
  const FileStatus status = fileStatus(path);
  if (status.errorNumber != 0) reportUnreadable(console, path, systemError(status.errorNumber));
  if (status.kind == FileKind::Missing) reportError(console, path, ErrorCode::FileNotFound);
  if (status.kind != FileKind::Regular) reportProblem(console, path, notRegularText(path, status.kind));
  if (status.size == 0) reportProblem(console, path, "File is empty!\n");
}

bool presentFile(Console& console, const std::string& path) {
  const FileStatus status = fileStatus(path);
  if (status.errorNumber != 0) reportUnreadable(console, path, systemError(status.errorNumber));
  if (status.kind == FileKind::Missing) return false;
  if (status.kind != FileKind::Regular) reportProblem(console, path, notRegularText(path, status.kind));
  return status.size > 0;
}

Bytes readWholeFile(Console& console, const std::string& path, Links links) {
  Result<Bytes, FileError> read = readRegularFile(path, links);
  if (!read) reportUnreadable(console, path, read.error());
  return std::move(read).value();
}

std::string causeOf(const FileError& error) {
  const std::string text = fileErrorText(error);
  return text.empty() ? std::string() : ": " + text;
}

bool writeWholeFile(Console& console, const std::string& path, const Bytes& content, Durability durability) {
  const Result<void, FileError> written = writeFileAtomic(path, content, durability);
  if (written) return true;
  showNotice(console, "Could not write " + path + causeOf(written.error()) + " (nothing was changed).");
  return false;
}

void recoverFolderChanges(Console& console, const std::string& folder) {
  const std::string text = recoveryReport(recoverFolder(folder), folder);
  if (!text.empty()) showNotice(console, text);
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
