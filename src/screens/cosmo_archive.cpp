#include "screens/cosmo_archive.h"

#include <algorithm>
#include <vector>

#include "app/errors.h"
#include "app/file_access.h"
#include "exchange/cosmo_format.h"
#include "platform/file_set.h"
#include "platform/files.h"

void extractCosmoArchive(Console& console, const OpenedFile& file) {
  printText(console, "Extracting files from " + file.folder + file.target + "...\n\n");
  const Bytes archive = readWholeFile(console, file.folder + file.target);
  std::string list = cosmoListHeader(file.target);
  // The members are written beside their names first and put in place
  // together at the end, so that a failure leaves the folder as it was.
  FileSet files(FileSetKind::Unpack, file.target, Durability::Deferred);
  std::vector<std::string> paths;
  auto add = [&](const std::string& path, const Bytes& content) {
    paths.push_back(path);
    const Result<void, FileError> added = files.add(path, content);
    if (added) return;
    printText(console, "\n");
    showNotice(console, "Could not write " + path + causeOf(added.error()) + " (nothing was changed).");
    exitProgram();
  };
  // Each "done." closes the line of the member before it; the first one
  // stands alone above the members.
  for (const CosmoDirectoryEntry& entry : readCosmoDirectory(archive)) {
    const std::string fileName = cosmoFileName(entry.name);
    // The name comes from the archive; one that could reach outside the
    // archive's folder (or replace the archive) is never used as a path.
    if (!isSafeMemberName(fileName, file.target)) {
      printText(console, "done.\nSkipping " + entry.name + " (not a plain file name)...");
      continue;
    }
    printText(console, "done.\nExtracting" + entry.name + "...");
    if (entry.size == 0) continue;
    list += fileName + "\r\n";
    add(file.folder + fileName, cosmoMemberData(archive, entry));
  }
  add(file.folder + file.target + ".TXT", list);
  if (const Result<void, FileSetFailure> placed = files.commit(); !placed) {
    const FileSetFailure& f = placed.error();
    const std::string& path = paths[std::min(f.index, paths.size() - 1)];
    printText(console, "\n");
    showNotice(console, f.incomplete ? "Could not replace " + path + causeOf(f.error) + "; the unpack is incomplete."
                                     : "Could not write " + path + causeOf(f.error) + " (nothing was changed).");
    exitProgram();
  }
  printText(console, "done.\n");
  exitProgram();
}

void createCosmoArchive(Console& console, const OpenedFile& file) {
  if (!startsWith(file.fileBytes, "::")) reportError(console, file.target, ErrorCode::NotCosmoList);
  const std::string archiveName = dropLast(file.target, 4);  // COSMO1.VOL.TXT gives COSMO1.VOL
  printText(console, "Creating COSMO archive " + archiveName + "...\n");

  const std::vector<std::string> members = cosmoListMembers(file.fileBytes);
  // Every member must lie in the list's folder, as for LIST.TXT; the list is
  // looked through before any member is read.
  for (const std::string& line : members)
    if (line.size() <= kCosmoNameSize && !isPlainFileName(line))
      reportProblem(console, file.folder + line,
                    "A listed file must be a plain file name inside the list's folder (no folders, no \"..\").\n"
                    "The archive was not changed.\n");
  // The directory has room for 200 entries; a 201st would land on the first
  // member's data.
  long long count = 0;
  for (const std::string& line : members)
    if (line.size() <= kCosmoNameSize) ++count;
  if (count > kCosmoMaxMembers)
    reportProblem(console, file.folder + file.target,
                  "Too many files in the list:" + numberText(count) + ", a COSMO-type archive holds" +
                      numberText(kCosmoMaxMembers) + " at most.\nThe archive was not changed.\n");

  // Built whole in memory and written once, so that an error on the way
  // leaves an old archive as it was.
  Bytes archive = emptyCosmoArchive();
  int index = 0;
  for (const std::string& line : members) {
    if (line.size() > kCosmoNameSize) reportError(console, line, ErrorCode::InvalidFileName);
    requireFile(console, file.folder + line);
    const Bytes data = readWholeFile(console, file.folder + line);
    printText(console, "Importing " + line + " size" + numberText(static_cast<long long>(data.size())) + " ...\n");
    addCosmoMember(archive, index++, line, data);
  }
  writeWholeFile(console, file.folder + archiveName, archive);
  exitProgram();
}
