// The record a change of several files leaves in its folder while it renames
// (.ombrelix-journal): which target each temporary file replaces and under
// which second name the old file is kept meanwhile.
//
// It is a short text, one field a line, every name written with the bytes
// outside "!" to "~" and the "%" itself as %XX:
//
//   ombrelix-journal 1
//   kind save                       (save, export or unpack)
//   label AUDIOT.CK4                (what the change was of, for the user)
//   file AUDIOT.CK4 .ombrelix-Ab12Cd AUDIOT.CK4.ombrelix-old
//   file PATCH.TXT .ombrelix-Zx98Yw -        ("-": there was no old file)
//   check 5c3f0e8a1b2d4c6e          (FNV-1a 64 of all the bytes before this line)
//
// A record is only acted on when every line is as above and every name is a
// plain name of its folder: the targets not of the program's own making, the
// temporary files and second names exactly of the program's patterns.
#pragma once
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

struct JournalEntry {
  std::string target;
  std::string temporary;
  std::string kept;  // empty when there was no old file to keep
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
