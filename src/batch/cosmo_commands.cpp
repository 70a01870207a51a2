// ombrelix-batch unpack and pack: the editor's runs on COSMO-type archives,
// with folders and names of the user's choice.
#include <cstdio>

#include "batch/batch_commands.h"
#include "batch/batch_files.h"
#include "exchange/cosmo_format.h"
#include "platform/file_set.h"
#include "platform/files.h"

BatchResult runUnpack(const CommandArguments& arguments) {
  const std::string& archivePath = arguments.positional[0];
  const Result<Bytes, BatchError> archive = readInputFile(archivePath);
  if (!archive) return failure(archive.error());
  // The list is named after the archive as the editor names it, in upper case.
  const std::string archiveName = upperCase(splitFolder(archivePath).second);
  const CosmoUnpack unpacked = unpackCosmoArchive(archive.value(), archiveName);
  std::vector<std::pair<std::string, Bytes>> files;
  for (const UnpackedMember& member : unpacked.members) {
    if (!member.safe)
      std::fprintf(stderr, "ombrelix-batch: %s: skipped the member \"%s\" (not a plain file name)\n",
                   archivePath.c_str(), member.entryName.c_str());
    else if (member.written)
      files.emplace_back(member.fileName, member.data);
  }
  files.emplace_back(archiveName + ".TXT", unpacked.listText);
  return writeOutputFiles(arguments.positional[1], files);
}

BatchResult runPack(const CommandArguments& arguments) {
  const std::string& listPath = arguments.positional[0];
  const Result<Bytes, BatchError> list = readInputFile(listPath);
  if (!list) return failure(list.error());
  const std::string folder = splitFolder(listPath).first;
  const Result<std::vector<CosmoMember>, CosmoPackFault> packed =
      packCosmoList(list.value(), [&folder](const std::string& name) -> std::optional<Bytes> {
        const std::string path = pathInFolder(folder, name);
        if (!inputFilePresent(path)) return std::nullopt;
        return readFileBytes(path);
      });
  if (!packed) {
    const CosmoPackFault& fault = packed.error();
    switch (fault.kind) {
      case CosmoPackFault::Kind::NotCosmoList:
        return batchFailure(listPath, "Not a COSMO list file (it does not begin with \"::\")");
      case CosmoPackFault::Kind::TooManyMembers:
        return batchFailure(listPath, "It lists" + numberText(fault.count) + " files; an archive holds" +
                                          numberText(kCosmoMaxMembers) + " at most");
      case CosmoPackFault::Kind::NameTooLong:
        return batchFailure(listPath, "The member name " + fault.line + " is longer than 12 characters");
      case CosmoPackFault::Kind::NotPlainFileName:
        return batchFailure(listPath, "The member name " + fault.line +
                                          " is not a plain file name inside the list's folder");
      case CosmoPackFault::Kind::MemberMissing: return missingFailure(pathInFolder(folder, fault.line));
    }
  }
  const std::string& out = arguments.positional[1];
  const Result<void, FileError> written = writeFileAtomic(out, buildCosmoArchive(packed.value()));
  if (!written) return fileFailure(out, written.error());
  return {};
}
