#include "screens/cosmo_archive.h"

#include <algorithm>

#include "app/errors.h"
#include "app/file_access.h"
#include "exchange/cosmo_format.h"
#include "platform/file_set.h"
#include "platform/files.h"

void extractCosmoArchive(Console& console, const OpenedFile& file) {
  printText(console, "Extracting files from " + file.folder + file.target + "...\n\n");
  const Bytes archive = readWholeFile(console, file.folder + file.target);
  // A file that is no archive, or a member name that is not safe to write,
  // refuses the whole unpack before anything is written.
  const Result<CosmoUnpack, CosmoUnpackFault> result = unpackCosmoArchive(archive, file.target);
  if (!result)
    reportProblem(console, file.folder + file.target,
                  cosmoUnpackFaultText(result.error()) + ".\nNothing was unpacked.\n");
  const CosmoUnpack& unpacked = result.value();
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
    throw CommandFailed{};
  };
  // Each "done." closes the line of the member before it; the first one
  // stands alone above the members. A name ends with its 12 characters:
  // what follows it in the record is no part of it.
  int extracted = 0;
  for (const UnpackedMember& member : unpacked.members) {
    printText(console, "done.\nExtracting " + member.fileName + "...");
    if (member.written) {
      add(file.folder + member.fileName, member.data);
      ++extracted;
    }
  }
  add(file.folder + file.target + ".TXT", unpacked.listText);
  if (const Result<void, FileSetFailure> placed = files.commit(); !placed) {
    const FileSetFailure& f = placed.error();
    const std::string path =
        f.record ? recordPathBeside(paths.front()) : paths[std::min(f.index, paths.size() - 1)];
    printText(console, "\n");
    showNotice(console, f.incomplete ? "Could not replace " + path + causeOf(f.error) + "; the unpack is incomplete."
                                     : "Could not write " + path + causeOf(f.error) + " (nothing was changed).");
    throw CommandFailed{};
  }
  const size_t members = unpacked.members.size();
  printText(console, "done.\nExtracted " + std::to_string(extracted) + " of " + std::to_string(members) +
                         (members == 1 ? " member" : " members") + " into " +
                         (file.folder.empty() ? std::string("this folder") : file.folder) + ", with the list " +
                         file.target + ".TXT.\n");
  endRun(console);
}

void createCosmoArchive(Console& console, const OpenedFile& file) {
  const std::string archiveName = dropLast(file.target, 4);  // COSMO1.VOL.TXT gives COSMO1.VOL
  const std::string& folder = file.folder;
  const Result<std::vector<CosmoMember>, CosmoPackFault> packed =
      packCosmoList(file.fileBytes, [&console, &folder](const std::string& name) -> std::optional<Bytes> {
        // A member that is missing, empty, no regular file or a symbolic
        // link ends the run with a message that says which; the archive is
        // not touched.
        requireFile(console, folder + name);
        return readWholeFile(console, folder + name, Links::Refuse);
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
