// An archive rebuilt from an export folder: the lines of LIST.TXT, the header
// and instrument slots of LIST.DAT, and the files the list names.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "archive/archive_type.h"
#include "archive/sound_archive.h"
#include "exchange/exchange_formats.h"
#include "exchange/list_more.h"
#include "platform/bytes.h"
#include "platform/result.h"

// What LIST.DAT's first six bytes say the rebuilt archive is.
struct ListDatHeader {
  int16_t gameIndex = 0;
  ArchiveType archiveType = ArchiveType::Unknown;
  // Word form for the rows of the SND layout and the unsupported ones; byte
  // form otherwise, also for a game index outside the table.
  SoundForm soundForm = SoundForm::Byte;
  std::string extension;  // rowExtension of the game index
  std::string target;     // the file the rebuild saves: SOUNDS, AUDIOT or AUDIO with the extension
  int32_t listWord = 0;
  int16_t listedCount = 0;  // the entries of the exported archive
};
ListDatHeader readListDatHeader(const Bytes& listDat);
// LIST.DAT's header with what LISTMORE.DAT (list_more.h) corrects, when it is
// there and belongs to that LIST.DAT: the form and the extension of the
// exported file, and the target named with that extension.
ListDatHeader readListHeaders(const Bytes& listDat, const std::optional<Bytes>& listMore);
// The counters a rebuild derives from LIST.TXT's lines and LIST.DAT alone,
// in the given form (before LISTMORE.DAT is looked at).
ArchiveCounts listedCounts(const Bytes& listText, const Bytes& listDat, SoundForm soundForm);

// Why a rebuild stops; nothing has been saved then.
struct RebuildFault {
  enum class Kind {
    EntryOutOfRange,   // an entry line's index is not 0 to 398 (`index`)
    NotPlainFileName,  // a listed file name with a folder in it (`fileName`)
    FileMissing,       // a listed file that is not there or cannot be read (`fileName`)
    ImportFailed,      // a listed file its reader refuses (`fileName`, `import`)
    TooManyListed,     // LIST.DAT counts more entries than the archive holds (`listedCount`)
  };
  Kind kind = Kind::EntryOutOfRange;
  std::string fileName;
  double index = 0;
  ImportOutcome import;
  int16_t listedCount = 0;
};

// Reads a file of the list's folder by its listed name; nothing when it is
// not there or cannot be read.
using ListedFileReader = std::function<std::optional<Bytes>(const std::string& fileName)>;

// The archive of a LIST.TXT (its line ends repaired) and its LIST.DAT: every
// entry line in list order gives an entry its name and priority, counts it
// into its section and reads its file; the first fault stops the rebuild.
// LISTMORE.DAT, when given and it belongs to the LIST.DAT, brings back what
// the list cannot say: the exported counters while the lines still derive
// the counters they derived at the export, and the exact names and
// priorities of entries without a line, or whose name is still as the list
// quoted it. Changes made in LIST.TXT win over it.
Result<SoundArchive, RebuildFault> rebuildArchive(const Bytes& listText, const Bytes& listDat,
                                                  const ListedFileReader& readListedFile,
                                                  const std::optional<Bytes>& listMore = std::nullopt);
