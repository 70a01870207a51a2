// ombrelix-batch unpack and pack: the editor's runs on COSMO-type archives,
// with folders and names of the user's choice.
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
  // A file that is no archive, or a member name that is not safe to write,
  // refuses the whole unpack before anything is written.
  const Result<CosmoUnpack, CosmoUnpackFault> unpacked = unpackCosmoArchive(archive.value(), archiveName);
  if (!unpacked) return batchFailure(archivePath, cosmoUnpackFaultText(unpacked.error()));
  std::vector<std::pair<std::string, Bytes>> files;
  for (const UnpackedMember& member : unpacked.value().members)
    if (member.written) files.emplace_back(member.fileName, member.data);
  files.emplace_back(archiveName + ".TXT", unpacked.value().listText);
  return writeOutputFiles(arguments.positional[1], files);
}

BatchResult runPack(const CommandArguments& arguments) {
  const std::string& listPath = arguments.positional[0];
  const Result<Bytes, BatchError> list = readInputFile(listPath);
  if (!list) return failure(list.error());
  const std::string folder = splitFolder(listPath).first;
  // A member that is a symbolic link or no regular file is refused with what it is.
  std::optional<BatchError> unreadable;
  const Result<std::vector<CosmoMember>, CosmoPackFault> packed =
      packCosmoList(list.value(), [&folder, &unreadable](const std::string& name) -> std::optional<Bytes> {
        const std::string path = pathInFolder(folder, name);
        Result<Bytes, FileError> read = readRegularFile(path, Links::Refuse);
        if (!read) {
          unreadable = fileFailure(path, read.error()).error;
          return std::nullopt;
        }
        if (read.value().empty()) return std::nullopt;
        return std::move(read).value();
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
      case CosmoPackFault::Kind::MemberMissing:
        if (unreadable) return failure(*unreadable);
        return missingFailure(pathInFolder(folder, fault.line));
    }
  }
  return writeOutputFile(arguments.positional[1], buildCosmoArchive(packed.value()));
}
