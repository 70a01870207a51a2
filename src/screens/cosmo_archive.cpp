#include "screens/cosmo_archive.h"

#include "app/errors.h"
#include "app/file_access.h"
#include "exchange/cosmo_format.h"

void extractCosmoArchive(Console& console, const OpenedFile& file) {
  printText(console, "Extracting files from " + file.folder + file.target + "...\n\n");
  const Bytes archive = readWholeFile(console, file.folder + file.target);
  std::string list = cosmoListHeader(file.target);
  bool written = true;
  // Each "done." closes the line of the member before it; the first one
  // stands alone above the members.
  for (const CosmoDirectoryEntry& entry : readCosmoDirectory(archive)) {
    const std::string fileName = cosmoFileName(entry.name);
    // The name comes from the archive; one that could reach outside the
    // archive's folder (or replace the archive) is never used as a path.
    // The name field ends at 12 characters: what follows in the record is no part of it.
    if (!isSafeMemberName(fileName, file.target)) {
      printText(console, "done.\nSkipping " + fileName + " (not a plain file name)...");
      continue;
    }
    printText(console, "done.\nExtracting" + fileName + "...");
    if (entry.size == 0) continue;
    list += fileName + "\r\n";
    written = writeWholeFile(console, file.folder + fileName, cosmoMemberData(archive, entry)) && written;
  }
  written = writeWholeFile(console, file.folder + file.target + ".TXT", list) && written;
  printText(console, "done.\n");
  endRun(console, written ? 0 : 1);
}

void createCosmoArchive(Console& console, const OpenedFile& file) {
  if (!startsWith(file.fileBytes, "::")) reportError(console, file.target, ErrorCode::NotCosmoList);
  const std::string archiveName = dropLast(file.target, 4);  // COSMO1.VOL.TXT gives COSMO1.VOL
  printText(console, "Creating COSMO archive " + archiveName + "...\n");

  const std::vector<std::string> members = cosmoListMembers(file.fileBytes);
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
  const bool written = writeWholeFile(console, file.folder + archiveName, archive);
  endRun(console, written ? 0 : 1);
}
