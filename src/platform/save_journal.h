// The record a change of several files leaves in its folder while it renames
// (.ombrelix-journal): which target each temporary file replaces and under
// which second name the old file is kept meanwhile.
//
// It is a short text, one field a line, every name written with the bytes
// outside "!" to "~" and the "%" itself as %XX:
//
//   ombrelix-journal 2
//   kind save                       (save, export or unpack)
//   label AUDIOT.CK4                (what the change was of, for the user)
//   file AUDIOT.CK4 .ombrelix-Ab12Cd AUDIOT.CK4.ombrelix-old 2049 1311 4470 9f86d0...
//   file PATCH.TXT .ombrelix-Zx98Yw - 2049 1312 312 e3b0c4...   ("-": there was no old file)
//   check 5c3f0e...                 (SHA-256 of all the bytes before this line)
//
// After the three names of a file come the device, inode and size (decimal)
// and the SHA-256 (64 lower-case hex digits) of the temporary file as the
// change wrote it: the file it later finds under the temporary name or the
// target must be that very file before it is renamed or removed.
//
// The check catches a record cut short or damaged; it proves nothing about
// who wrote it. Whether a record is the user's own is for the recovery to
// judge from the file itself (its owner and mode).
//
// A record is only decoded when every line is as above and every name is a
// plain name of its folder: the targets not of the program's own making, the
// temporary files and second names exactly of the program's patterns.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/file_set.h"

inline constexpr const char* kJournalName = ".ombrelix-journal";
// The same record once the change is being taken back: a run killed then
// must finish taking it back, whatever the files look like.
inline constexpr const char* kUndoJournalName = ".ombrelix-journal-undo";
inline constexpr const char* kKeptSuffix = ".ombrelix-old";

// A file as the change wrote it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
};

struct JournalEntry {
  std::string target;
  std::string temporary;
  std::string kept;  // empty when there was no old file to keep
  FileIdentity written;  // the temporary file
};

struct SaveJournal {
  FileSetKind kind = FileSetKind::Save;
  std::string label;
  std::vector<JournalEntry> entries;
};

Bytes encodeJournal(const SaveJournal& journal);
// The record, or nothing when it is damaged, foreign, or names anything it
// may not.
std::optional<SaveJournal> decodeJournal(const Bytes& text);

// ".ombrelix-" followed by six letters or digits, as the program names its
// temporary files.
bool isTemporaryName(const std::string& name);
// NAME + ".ombrelix-old" with a NAME that is a plain name of its own.
bool isKeptName(const std::string& name);
// Any name the program makes for itself in a folder it writes into.
bool isOwnName(const std::string& name);
