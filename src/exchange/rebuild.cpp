#include "exchange/rebuild.h"

#include <algorithm>

#include "app/errors.h"
#include "app/file_access.h"
#include "app/game_table.h"
#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "exchange/exchange_formats.h"
#include "exchange/import.h"
#include "platform/files.h"

namespace {

int32_t wholeNumber(double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); }

// Game index, type, form, extension and save name from the LIST.DAT header.
void takeListDatHeader(Workspace& ws, const Bytes& dat) {
  ws.file.gameIndex = byteAt(dat, 0);
  ws.file.archiveType = archiveTypeOfByte(byteAt(dat, 1));
  // A game index outside the table names no row: byte form and "." alone.
  const ArchiveType rowType = gameRow(ws.file.gameIndex).archiveType;
  ws.file.soundForm =
      (rowType == ArchiveType::Snd || rowType == ArchiveType::Unsupported) ? SoundForm::Word : SoundForm::Byte;
  std::string letters = extensionLetters(ws.file.gameIndex);
  letters.erase(0, std::min(letters.size(), letters.find_first_not_of(' ')));
  ws.file.extension = "." + letters;
  const char* stem = ws.file.archiveType == ArchiveType::Snd          ? "SOUNDS"
                     : ws.file.archiveType == ArchiveType::AudioPlain ? "AUDIOT"
                                                                 : "AUDIO";
  ws.file.target = stem + ws.file.extension;
  ws.file.listWord = readS16(dat, 4);
}

// One entry line: name and priority from the list, then the listed file.
void importListedFile(Workspace& ws, const std::string& listPath, const ListLine& line, ListSection section) {
  SoundArchive& a = ws.archive;
  if (line.index < 0 || line.index >= kMaxEntries)
    reportProblem(ws.console, listPath,
                  "The list names entry" + numberText(static_cast<long long>(std::clamp(line.index, -1e9, 1e9))) +
                      "; entries run from 0 to" + numberText(kMaxEntries - 1) + ". Nothing was saved.\n");
  const int i = static_cast<int>(line.index);
  SoundEntry& e = a.entries[static_cast<size_t>(i)];
  if (line.hasName) e.name = line.name;
  e.priority = wholeNumber(line.priority);
  if (section == ListSection::PcSpeaker) {
    a.pcCount = std::max(a.pcCount, i);
    a.entryCount = static_cast<int16_t>(std::max<int>(a.entryCount, i));
  } else if (section == ListSection::Songs) {
    if (a.firstSong == 0) a.firstSong = i;
    a.entryCount = static_cast<int16_t>(std::max<int>(a.entryCount, i));
  } else if (section == ListSection::AdLib) {
    // Without songs after them the AdLib sounds are the last entries listed;
    // the count must reach them or they would not be saved.
    a.entryCount = static_cast<int16_t>(std::max<int>(a.entryCount, i));
  }
  // Listed files are looked up inside the export folder only.
  if (!line.fileName.empty() && !isPlainFileName(line.fileName))
    reportProblem(ws.console, ws.file.folder + line.fileName,
                  "A listed file must be a plain file name inside the list's folder (no folders, no \"..\").\n"
                  "Nothing was saved.\n");
  const std::string path = ws.file.folder + line.fileName;
  requireFile(ws.console, path);
  ImportSource source;
  source.file = readWholeFile(ws.console, path);
  source.name = line.fileName;
  source.section = section;
  const std::string suffix = upperCase(lastChars(line.fileName, 3));
  if (suffix == "BMP") {
    importBitmap(ws, source, e);
  } else if (suffix == "IMF") {
    // A song listed outside the song section is dropped.
    if (a.firstSong > 0 && i >= a.firstSong) e.data = source.file;
  } else if (suffix == "WAV") {
    importWave(ws, source, e);
  } else {
    importRawSound(ws, source, e);
  }
}

}  // namespace

void rebuildFromList(Workspace& ws) {
  if (!containsText(ws.file.fileBytes, "~")) reportError(ws.console, ws.file.target, ErrorCode::NotListFile);
  const std::string listPath = ws.file.folder + ws.file.target;
  // Lists edited on other systems may end their lines with LF alone. The
  // repaired list replaces the old one whole, or not at all.
  const Bytes list = repairLineEnds(ws.file.fileBytes);
  if (list != ws.file.fileBytes && !writeWholeFile(ws.console, listPath, list)) exitProgram();
  printText(ws.console, "Importing sounds from " + listPath + "...");

  requireFile(ws.console, ws.file.folder + "LIST.DAT");
  const Bytes dat = readWholeFile(ws.console, ws.file.folder + "LIST.DAT");
  takeListDatHeader(ws, dat);

  SoundArchive& a = ws.archive;
  ListSection section = ListSection::BeforeFirst;
  for (const std::string& text : splitTextLines(list)) {
    const ListLine line = parseListLine(text);
    if (line.kind == ListLine::Kind::Section) section = nextSection(section);
    if (line.kind == ListLine::Kind::Entry) importListedFile(ws, listPath, line, section);
  }
  // From the highest index to a count.
  ++a.pcCount;
  ++a.entryCount;
  a.songCount = a.entryCount - a.firstSong;

  // Word form: PC speaker sounds missing at the end of the list come back
  // empty, up to the count LIST.DAT gives.
  const int16_t listed = readS16(dat, 2);
  if (listed > a.entryCount && ws.file.soundForm == SoundForm::Word) {
    if (listed > kMaxEntries)
      reportProblem(ws.console, ws.file.folder + "LIST.DAT",
                    "LIST.DAT gives" + numberText(listed) + " entries; at most" + numberText(kMaxEntries) +
                        " fit. Nothing was saved.\n");
    for (int i = a.pcCount; i < listed; ++i) a.entries[static_cast<size_t>(i)].name = Bytes("UnNamed\0", 8);
    a.entryCount = listed;
    a.pcCount = listed;
  }
  // Byte form without songs: the reserved entries after the AdLib sounds come
  // back empty up to LIST.DAT's count, and no entry is taken for a song, so
  // the saved file keeps its layout (an empty chunk after the sounds).
  if (ws.file.soundForm == SoundForm::Byte && a.firstSong == 0) {
    if (listed > kMaxEntries)
      reportProblem(ws.console, ws.file.folder + "LIST.DAT",
                    "LIST.DAT gives" + numberText(listed) + " entries; at most" + numberText(kMaxEntries) +
                        " fit. Nothing was saved.\n");
    if (listed > a.entryCount) a.entryCount = listed;
    a.firstSong = a.entryCount;
    a.songCount = 0;
  }
  // Instruments the list's files did not bring come from LIST.DAT's slots.
  for (int i = a.pcCount; i < 2 * a.pcCount && i < kMaxEntries; ++i) {
    SoundEntry& e = a.entries[static_cast<size_t>(i)];
    if (e.instrument.empty())
      e.instrument = sliceBytes(dat, kListDatHeaderSize + static_cast<int64_t>(kInstrumentBytes) * i, kInstrumentBytes);
  }

  // A quicksave into the working directory under the new target.
  ws.file.folder.clear();
  if (saveArchive(ws, SaveMode::Quick)) printText(ws.console, "done.\n");
  exitProgram();
}
