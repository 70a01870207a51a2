#include "exchange/cosmo_format.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "platform/files.h"

namespace {

// The name of a list line that keeps a name-only slot; empty for any other line.
std::string nameOnlyMember(const std::string& line) {
  if (!endsWith(line, kNameOnlySuffix)) return {};
  const std::string name = dropLast(line, std::string(kNameOnlySuffix).size());
  if (name.empty() || name.size() > kCosmoNameSize || !isPlainFileName(name) || containsText(name, "..")) return {};
  return name;
}

}  // namespace

std::vector<CosmoDirectoryEntry> readCosmoDirectory(const Bytes& archive) {
  std::vector<CosmoDirectoryEntry> entries;
  // Entry starts at or past the end of the archive hold nothing, whatever
  // length the first offset claims.
  const uint64_t directoryEnd = std::min<uint64_t>(readU32(archive, 12), archive.size());
  for (uint64_t p = 0; p < directoryEnd; p += kCosmoEntrySize) {
    const Bytes raw = sliceBytes(archive, static_cast<int64_t>(p), kCosmoEntrySize);
    const size_t zero = raw.find('\0');
    if (zero == Bytes::npos || zero == 0) continue;
    CosmoDirectoryEntry e;
    e.name = raw.substr(0, zero);
    e.offset = readU32(archive, static_cast<int64_t>(p) + 12);
    e.size = readU32(archive, static_cast<int64_t>(p) + 16);
    e.slot = static_cast<int>(p / kCosmoEntrySize);
    entries.push_back(e);
  }
  return entries;
}

std::string cosmoFileName(const Bytes& name) { return name.substr(0, kCosmoNameSize); }

bool isSafeMemberName(const std::string& fileName, const std::string& archiveName) {
  const size_t first = fileName.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  if (!isPlainFileName(fileName) || containsText(fileName, "..")) return false;
  if (std::any_of(fileName.begin(), fileName.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
    return false;
  // Writing the archive's own name would replace the archive by one member.
  return upperCase(fileName) != upperCase(archiveName);
}

Bytes cosmoMemberData(const Bytes& archive, const CosmoDirectoryEntry& entry) {
  return sliceBytes(archive, entry.offset, entry.size);
}

std::string cosmoListHeader(const std::string& archiveName) {
  return "::Ombrelix COSMO-type archive file list to reconstruct " + archiveName + "\r\n\r\n";
}

std::vector<std::string> cosmoListMembers(const Bytes& listText) {
  std::vector<std::string> lines = splitTextLines(listText);
  std::vector<std::string> members;
  // The first line is the list's own title, whatever follows its "::".
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i].size() > 4) members.push_back(lines[i]);
  return members;
}

Bytes emptyCosmoArchive() { return Bytes(kCosmoDirectorySize, '\0'); }

void addCosmoMember(Bytes& archive, int index, const std::string& name, const Bytes& data) {
  const size_t at = static_cast<size_t>(index) * kCosmoEntrySize;
  if (index < 0 || index >= kCosmoMaxMembers || archive.size() < kCosmoDirectorySize) return;
  const uint32_t offset = static_cast<uint32_t>(archive.size());
  std::copy_n(name.begin(), std::min<size_t>(name.size(), kCosmoNameSize), archive.begin() + static_cast<std::ptrdiff_t>(at));
  putU32(archive, at + 12, offset);
  putU32(archive, at + 16, static_cast<uint32_t>(data.size()));
  archive += data;
}

Bytes buildCosmoArchive(const std::vector<CosmoMember>& members) {
  Bytes archive = emptyCosmoArchive();
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i].nameOnly) {
      const size_t at = i * kCosmoEntrySize;
      if (i < static_cast<size_t>(kCosmoMaxMembers))
        std::copy_n(members[i].name.begin(), std::min<size_t>(members[i].name.size(), kCosmoNameSize),
                    archive.begin() + static_cast<std::ptrdiff_t>(at));
      continue;
    }
    addCosmoMember(archive, static_cast<int>(i), members[i].name, members[i].data);
  }
  return archive;
}

namespace {

// The directory's shape: every slot without a name all 0 bytes, every member
// inside the file behind the directory, the first one right after it.
std::optional<CosmoUnpackFault> directoryFault(const Bytes& archive) {
  CosmoUnpackFault fault;
  if (archive.size() < static_cast<size_t>(kCosmoDirectorySize)) return fault;
  const uint64_t length = archive.size();
  for (int slot = 0; slot < kCosmoMaxMembers; ++slot) {
    const Bytes raw = archive.substr(static_cast<size_t>(slot) * kCosmoEntrySize, kCosmoEntrySize);
    fault.slot = slot;
    if (raw[0] == '\0') {
      if (raw != Bytes(kCosmoEntrySize, '\0')) {
        fault.kind = CosmoUnpackFault::Kind::UnusedSlotNotZero;
        return fault;
      }
      continue;
    }
    const uint64_t offset = readU32(raw, kCosmoNameSize);
    const uint64_t size = readU32(raw, kCosmoNameSize + 4);
    if (offset == 0 && size == 0) continue;  // a name and nothing else
    if (slot == 0 && offset != static_cast<uint64_t>(kCosmoDirectorySize)) {
      fault.kind = CosmoUnpackFault::Kind::DirectoryLength;
      fault.offset = static_cast<uint32_t>(offset);
      return fault;
    }
    if (offset < static_cast<uint64_t>(kCosmoDirectorySize) || offset > length || size > length - offset) {
      fault.kind = CosmoUnpackFault::Kind::MemberOutside;
      return fault;
    }
  }
  return std::nullopt;
}

}  // namespace

Result<CosmoUnpack, CosmoUnpackFault> unpackCosmoArchive(const Bytes& archive, const std::string& archiveName) {
  if (const std::optional<CosmoUnpackFault> fault = directoryFault(archive)) return failure(*fault);
  const std::vector<CosmoDirectoryEntry> entries = readCosmoDirectory(archive);
  // Every name is looked at before any member is taken: a name that could
  // reach outside the folder, replace the archive or its list, or that two
  // members share (the second would overwrite the first) refuses the whole
  // archive.
  std::map<std::string, int> slotOfName;
  const std::string listName = upperCase(archiveName + ".TXT");
  for (const CosmoDirectoryEntry& entry : entries) {
    CosmoUnpackFault fault;
    fault.slot = entry.slot;
    fault.name = cosmoFileName(entry.name);
    const std::string upper = upperCase(fault.name);
    if (upper == listName) fault.kind = CosmoUnpackFault::Kind::ListName;
    else if (upper == upperCase(archiveName)) fault.kind = CosmoUnpackFault::Kind::ArchiveName;
    else if (!isSafeMemberName(fault.name, archiveName)) fault.kind = CosmoUnpackFault::Kind::UnsafeName;
    else if (const auto [at, added] = slotOfName.emplace(upper, entry.slot); !added) {
      fault.kind = CosmoUnpackFault::Kind::NameTwice;
      fault.earlierSlot = at->second;
    } else {
      continue;
    }
    return failure(fault);
  }
  CosmoUnpack out;
  out.listText = cosmoListHeader(archiveName);
  for (const CosmoDirectoryEntry& entry : entries) {
    UnpackedMember m;
    m.entryName = entry.name;
    m.fileName = cosmoFileName(entry.name);
    m.written = entry.size > 0;
    m.nameOnly = entry.size == 0;
    if (m.written) {
      m.data = cosmoMemberData(archive, entry);
      out.listText += m.fileName + "\r\n";
    } else if (m.nameOnly) {
      out.listText += m.fileName + kNameOnlySuffix + "\r\n";
    }
    out.members.push_back(std::move(m));
  }
  return out;
}

std::string escapedName(const std::string& name) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string cosmoUnpackFaultText(const CosmoUnpackFault& fault) {
  const std::string slot = "directory slot" + numberText(fault.slot);
  const std::string name = "The member name \"" + escapedName(fault.name) + "\" (" + slot + ")";
  switch (fault.kind) {
    case CosmoUnpackFault::Kind::NoDirectory:
      return "Not a COSMO-type archive: it is shorter than the" + numberText(kCosmoDirectorySize) +
             "-byte directory such an archive starts with";
    case CosmoUnpackFault::Kind::DirectoryLength:
      return "Not a COSMO-type archive: its first member starts at offset" + numberText(fault.offset) +
             " instead of right after the" + numberText(kCosmoDirectorySize) + "-byte directory";
    case CosmoUnpackFault::Kind::UnusedSlotNotZero:
      return "Not a COSMO-type archive: " + slot + " has no name but is not all 0 bytes";
    case CosmoUnpackFault::Kind::MemberOutside:
      return "Not a COSMO-type archive: the member of " + slot + " lies outside the file";
    case CosmoUnpackFault::Kind::UnsafeName:
      return name + " is not a plain file name (no control bytes, folders, drives or \"..\")";
    case CosmoUnpackFault::Kind::ArchiveName: return name + " is the name of the archive itself";
    case CosmoUnpackFault::Kind::ListName: return name + " is the name of the list file the unpacking writes";
    case CosmoUnpackFault::Kind::NameTwice:
      return name + " is also the name of " + "directory slot" + numberText(fault.earlierSlot) +
             " (names are compared without regard to case)";
  }
  return "Not a COSMO-type archive";
}

Result<std::vector<CosmoMember>, CosmoPackFault> packCosmoList(const Bytes& listText,
                                                               const CosmoMemberReader& readMember) {
  CosmoPackFault fault;
  if (!startsWith(listText, "::")) return failure(fault);
  const std::vector<std::string> lines = cosmoListMembers(listText);
  // The directory has room for 200 entries; a 201st would land on the first
  // member's data. Lines that are refused anyway do not count.
  long long count = 0;
  for (const std::string& line : lines)
    if (line.size() <= kCosmoNameSize || !nameOnlyMember(line).empty()) ++count;
  if (count > kCosmoMaxMembers) {
    fault.kind = CosmoPackFault::Kind::TooManyMembers;
    fault.count = count;
    return failure(fault);
  }
  // Members are read from the list's own folder only; the whole list is
  // looked through before any member is read.
  for (const std::string& line : lines) {
    if (!nameOnlyMember(line).empty()) continue;
    if (line.size() <= kCosmoNameSize && (!isPlainFileName(line) || containsText(line, ".."))) {
      fault.line = line;
      fault.kind = CosmoPackFault::Kind::NotPlainFileName;
      return failure(fault);
    }
  }
  std::vector<CosmoMember> members;
  for (const std::string& line : lines) {
    fault.line = line;
    if (const std::string name = nameOnlyMember(line); !name.empty()) {
      members.push_back({name, {}, true});
      continue;
    }
    if (line.size() > kCosmoNameSize) {
      fault.kind = CosmoPackFault::Kind::NameTooLong;
      return failure(fault);
    }
    std::optional<Bytes> data = readMember(line);
    if (!data || data->empty()) {
      fault.kind = CosmoPackFault::Kind::MemberMissing;
      return failure(fault);
    }
    members.push_back({line, std::move(*data)});
  }
  return members;
}
