#include "screens/cosmo_archive.h"

#include "app/errors.h"
#include "app/file_access.h"
#include "exchange/cosmo_format.h"
#include "platform/files.h"

void extractCosmoArchive(Console& console, const OpenedFile& file) {
  printText(console, "Extracting files from " + file.folder + file.target + "...\n\n");
  const Bytes archive = readWholeFile(console, file.folder + file.target);
  const CosmoUnpack unpacked = unpackCosmoArchive(archive, file.target);
  // Each "done." closes the line of the member before it; the first one
  // stands alone above the members. A name ends with its 12 characters:
  // what follows it in the record is no part of it.
  bool written = true;
  for (const UnpackedMember& member : unpacked.members) {
    if (!member.safe) {
      printText(console, "done.\nSkipping " + member.fileName + " (not a plain file name)...");
      continue;
    }
    printText(console, "done.\nExtracting" + member.fileName + "...");
    if (member.written) written = writeWholeFile(console, file.folder + member.fileName, member.data) && written;
  }
  written = writeWholeFile(console, file.folder + file.target + ".TXT", unpacked.listText) && written;
  printText(console, "done.\n");
  endRun(console, written ? 0 : 1);
}

void createCosmoArchive(Console& console, const OpenedFile& file) {
  const std::string archiveName = dropLast(file.target, 4);  // COSMO1.VOL.TXT gives COSMO1.VOL
  const std::string& folder = file.folder;
  const Result<std::vector<CosmoMember>, CosmoPackFault> packed =
      packCosmoList(file.fileBytes, [&folder](const std::string& name) -> std::optional<Bytes> {
        if (!fileExists(folder + name)) return std::nullopt;
        return readFileBytes(folder + name);
      });
  if (!packed) {
    const CosmoPackFault& fault = packed.error();
    switch (fault.kind) {
      case CosmoPackFault::Kind::NotCosmoList: reportError(console, file.target, ErrorCode::NotCosmoList);
      case CosmoPackFault::Kind::TooManyMembers:
        reportProblem(console, folder + file.target,
                      "Too many files in the list:" + numberText(fault.count) + ", a COSMO-type archive holds" +
                          numberText(kCosmoMaxMembers) + " at most.\nThe archive was not changed.\n");
      case CosmoPackFault::Kind::NameTooLong: reportError(console, fault.line, ErrorCode::InvalidFileName);
      case CosmoPackFault::Kind::NotPlainFileName:
        reportProblem(console, folder + fault.line,
                      "A listed file must be a plain file name inside the list's folder (no folders, no \"..\").\n"
                      "The archive was not changed.\n");
      case CosmoPackFault::Kind::MemberMissing: reportError(console, folder + fault.line, ErrorCode::FileNotFound);
    }
  }
  printText(console, "Creating COSMO archive " + archiveName + "...\n");
  for (const CosmoMember& member : packed.value())
    printText(console,
              "Importing " + member.name + " size" + numberText(static_cast<long long>(member.data.size())) + " ...\n");
  // Built whole in memory and written once, so that an error on the way
  // leaves an old archive as it was.
  const bool written = writeWholeFile(console, folder + archiveName, buildCosmoArchive(packed.value()));
  endRun(console, written ? 0 : 1);
}
