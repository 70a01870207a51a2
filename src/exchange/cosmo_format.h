// The layout of COSMO-type archives (the .VOL and .STN files of Cosmo, the
// .CMP file of Duke Nukem II, VOLUME1A.MS) and of the list file that names
// their members. Pure: byte strings in, records and byte strings out.
//
// An archive starts with a directory of 20-byte entries: a 12-byte member
// name padded with 0 bytes (a 12-character name fills it without one), then
// the member's data offset and size, unsigned 32-bit little-endian. The data
// offset of the first entry is also the length of the directory.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"

constexpr int kCosmoDirectorySize = 4000;
constexpr int kCosmoEntrySize = 20;
constexpr int kCosmoNameSize = 12;
constexpr int kCosmoMaxMembers = 200;  // entries that fit in a directory of kCosmoDirectorySize

// One named directory entry as extraction reads it.
struct CosmoDirectoryEntry {
  // The entry's bytes before its first 0 byte. A 12-character name has no 0
  // byte of its own, so it runs on into the offset and size fields; the file
  // name is its first 12 characters (cosmoFileName).
  Bytes name;
  uint32_t offset = 0;
  uint32_t size = 0;
  int slot = 0;  // the entry's place in the directory, from 0
};

// The named entries of the directory, in directory order. The directory ends
// at the first entry's data offset (or the end of the archive, if sooner); an
// entry whose first byte is 0, or with no 0 byte in its 20 bytes, is no member.
std::vector<CosmoDirectoryEntry> readCosmoDirectory(const Bytes& archive);

// The name as a file name: its first 12 characters.
std::string cosmoFileName(const Bytes& name);

// Whether a member's file name may be written beside the archive: not empty
// or blank, no byte below 32 or 127, no folder separator, drive colon or
// "..", and not the archive's own name (compared without regard to case).
bool isSafeMemberName(const std::string& fileName, const std::string& archiveName);

// The member's bytes: size bytes from its offset, fewer when the archive ends first.
Bytes cosmoMemberData(const Bytes& archive, const CosmoDirectoryEntry& entry);

// The first two lines of the list file written beside an extracted archive.
std::string cosmoListHeader(const std::string& archiveName);

// The members a list file names: every line after the first that is longer
// than 4 characters, in list order. Lines longer than 12 characters are kept,
// so that the caller can refuse them where it meets them.
std::vector<std::string> cosmoListMembers(const Bytes& listText);

// An archive holding no member: a directory of kCosmoDirectorySize 0 bytes.
Bytes emptyCosmoArchive();
// Appends a member's data and fills directory entry `index` (0 to 199) with
// the name (at most 12 characters), the data offset and the size.
void addCosmoMember(Bytes& archive, int index, const std::string& name, const Bytes& data);

struct CosmoMember {
  std::string name;
  Bytes data;
  // A directory slot that holds a name and nothing else (offset 0, size 0),
  // as COSMO1.VOL's slot 36 and COSMO1.STN's slot 21 do.
  bool nameOnly = false;
};
// How the list file keeps such a slot: its name and this, on a line of its own.
constexpr char kNameOnlySuffix[] = " (name only)";
// An archive of the members in order, as creation builds it (at most 200 members).
Bytes buildCosmoArchive(const std::vector<CosmoMember>& members);

// ---- Unpacking and packing whole archives ----

// A named directory entry as unpacking meets it; a member of size 0 gives no file.
struct UnpackedMember {
  Bytes entryName;       // the name as the directory holds it
  std::string fileName;  // its first 12 characters
  bool written = false;   // not empty: a file of its own and a line of the list
  bool nameOnly = false;  // empty: a line of the list that keeps the slot, no file
  Bytes data;
};
struct CosmoUnpack {
  std::vector<UnpackedMember> members;  // every named entry, in directory order
  Bytes listText;  // the list file: its two lines, then the file name of every written member
};

// Why an archive is not unpacked; nothing is written then. The games' archives
// have a directory of kCosmoDirectorySize bytes: 200 slots, those without a
// name all 0 bytes, the members' data behind it. A slot may hold a name and
// nothing else (offset and size 0).
struct CosmoUnpackFault {
  enum class Kind {
    NoDirectory,        // shorter than the directory
    DirectoryLength,    // the first slot's member does not start right after the directory (`offset`)
    UnusedSlotNotZero,  // a slot without a name (first byte 0) holds other bytes (`slot`)
    MemberOutside,      // a member's data lies in the directory or past the end of the file (`slot`)
    UnsafeName,         // a name with a byte below 32 or 127, a separator, a drive or "..", or blank (`slot`, `name`)
    ArchiveName,        // the archive's own name, in any case (`slot`, `name`)
    ListName,           // the name of the list file the unpacking writes, in any case (`slot`, `name`)
    NameTwice,          // a name an earlier slot holds, in any case (`slot`, `name`, `earlierSlot`)
  };
  Kind kind = Kind::NoDirectory;
  int slot = 0;  // from 0
  std::string name;
  int earlierSlot = 0;
  uint32_t offset = 0;
};
// The members of the archive and its list, or the first fault: the
// directory is looked through whole before any member is taken.
Result<CosmoUnpack, CosmoUnpackFault> unpackCosmoArchive(const Bytes& archive, const std::string& archiveName);
// The fault in words, a sentence without a full stop; a name's bytes below 32,
// 127 and above are shown as \xNN.
std::string cosmoUnpackFaultText(const CosmoUnpackFault& fault);
// The name with every byte below 32, 127 and above shown as \xNN (lower-case hex).
std::string escapedName(const std::string& name);

// Why a list makes no archive.
struct CosmoPackFault {
  enum class Kind {
    NotCosmoList,      // the list does not begin with "::"
    TooManyMembers,    // more than 200 members (`count`)
    NameTooLong,       // a member line of more than 12 characters (`line`)
    NotPlainFileName,  // a member line with a folder, a drive or ".." in it (`line`)
    MemberMissing,     // a member that is not there, is empty or cannot be read (`line`)
  };
  Kind kind = Kind::NotCosmoList;
  std::string line;
  long long count = 0;
};
// Reads a member file of the list's folder by its listed name; nothing when
// it is not there, is empty or cannot be read.
using CosmoMemberReader = std::function<std::optional<Bytes>(const std::string& fileName)>;
// The members a list names, read in list order; the first fault, in list
// order, stops the packing. buildCosmoArchive makes the archive of them.
Result<std::vector<CosmoMember>, CosmoPackFault> packCosmoList(const Bytes& listText,
                                                               const CosmoMemberReader& readMember);
