#include "exchange/cosmo_archive.h"

#include "app/errors.h"
#include "app/file_access.h"
#include "app/workspace.h"
#include "console/console.h"
#include "exchange/cosmo_format.h"

void extractCosmoArchive(Workspace& ws) {
  printText(ws.console, "Extracting files from " + ws.file.folder + ws.file.target + "...\n\n");
  const Bytes archive = readWholeFile(ws.console, ws.file.folder + ws.file.target);
  std::string list = cosmoListHeader(ws.file.target);
  // Each "done." closes the line of the member before it; the first one
  // stands alone above the members.
  for (const CosmoDirectoryEntry& entry : readCosmoDirectory(archive)) {
    const std::string fileName = cosmoFileName(entry.name);
    // The name comes from the archive; one that could reach outside the
    // archive's folder (or replace the archive) is never used as a path.
    if (!isSafeMemberName(fileName, ws.file.target)) {
      printText(ws.console, "done.\nSkipping " + entry.name + " (not a plain file name)...");
      continue;
    }
    printText(ws.console, "done.\nExtracting" + entry.name + "...");
    if (entry.size == 0) continue;
    list += fileName + "\r\n";
    writeWholeFile(ws.console, ws.file.folder + fileName, cosmoMemberData(archive, entry));
  }
  writeWholeFile(ws.console, ws.file.folder + ws.file.target + ".TXT", list);
  printText(ws.console, "done.\n");
  exitProgram();
}

void createCosmoArchive(Workspace& ws) {
  if (!startsWith(ws.file.fileBytes, "::")) reportError(ws.console, ws.file.target, ErrorCode::NotCosmoList);
  const std::string archiveName = dropLast(ws.file.target, 4);  // COSMO1.VOL.TXT gives COSMO1.VOL
  printText(ws.console, "Creating COSMO archive " + archiveName + "...\n");

  const std::vector<std::string> members = cosmoListMembers(ws.file.fileBytes);
  // The directory has room for 200 entries; a 201st would land on the first
  // member's data.
  long long count = 0;
  for (const std::string& line : members)
    if (line.size() <= kCosmoNameSize) ++count;
  if (count > kCosmoMaxMembers)
    reportProblem(ws.console, ws.file.folder + ws.file.target,
                  "Too many files in the list:" + numberText(count) + ", a COSMO-type archive holds" +
                      numberText(kCosmoMaxMembers) + " at most.\nThe archive was not changed.\n");

  // Built whole in memory and written once, so that an error on the way
  // leaves an old archive as it was.
  Bytes archive = emptyCosmoArchive();
  int index = 0;
  for (const std::string& line : members) {
    if (line.size() > kCosmoNameSize) reportError(ws.console, line, ErrorCode::InvalidFileName);
    requireFile(ws.console, ws.file.folder + line);
    const Bytes data = readWholeFile(ws.console, ws.file.folder + line);
    printText(ws.console, "Importing " + line + " size" + numberText(static_cast<long long>(data.size())) + " ...\n");
    addCosmoMember(archive, index++, line, data);
  }
  writeWholeFile(ws.console, ws.file.folder + archiveName, archive);
  exitProgram();
}
