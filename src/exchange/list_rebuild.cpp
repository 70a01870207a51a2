#include "exchange/list_rebuild.h"

#include <algorithm>
#include <array>

#include "archive/game_table.h"
#include "exchange/list_more.h"
#include "music/imf_song.h"
#include "platform/files.h"

namespace {

int32_t wholeNumber(double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); }

RebuildFault faultOf(RebuildFault::Kind kind, const std::string& fileName) {
  RebuildFault f;
  f.kind = kind;
  f.fileName = fileName;
  return f;
}

bool indexInRange(const ListLine& line) { return line.index >= 0 && line.index < kMaxEntries; }

// The counts an entry line of a section raises, before its file is read.
void countListedEntry(SoundArchive& a, int i, ListSection section) {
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
}

// From the highest indexes listed to the counters, with the entries that
// LIST.DAT's count adds.
Result<void, RebuildFault> finishListedCounts(SoundArchive& a, const ListDatHeader& header) {
  ++a.pcCount;
  ++a.entryCount;
  a.songCount = a.entryCount - a.firstSong;

  const int16_t listed = header.listedCount;
  RebuildFault tooMany;
  tooMany.kind = RebuildFault::Kind::TooManyListed;
  tooMany.listedCount = listed;
  // Word form: PC speaker sounds missing at the end of the list come back
  // empty, up to the count LIST.DAT gives.
  if (listed > a.entryCount && header.soundForm == SoundForm::Word) {
    if (listed > kMaxEntries) return failure(tooMany);
    for (int i = a.pcCount; i < listed; ++i) a.entries[static_cast<size_t>(i)].name = Bytes("UnNamed\0", 8);
    a.entryCount = listed;
    a.pcCount = listed;
  }
  // Byte form without songs: the reserved entries after the AdLib sounds come
  // back empty up to LIST.DAT's count, and no entry is taken for a song, so
  // the saved file keeps its layout (an empty chunk after the sounds).
  if (header.soundForm == SoundForm::Byte && a.firstSong == 0) {
    if (listed > kMaxEntries) return failure(tooMany);
    if (listed > a.entryCount) a.entryCount = listed;
    a.firstSong = a.entryCount;
    a.songCount = 0;
  }
  return {};
}

// One entry line: name and priority from the list, the counts of its
// section, then the listed file.
Result<void, RebuildFault> takeListedEntry(SoundArchive& a, const ListLine& line, ListSection section,
                                           SoundForm soundForm, const ListedFileReader& readListedFile) {
  if (!indexInRange(line)) {
    RebuildFault f = faultOf(RebuildFault::Kind::EntryOutOfRange, line.fileName);
    f.index = line.index;
    return failure(f);
  }
  const int i = static_cast<int>(line.index);
  SoundEntry& e = a.entries[static_cast<size_t>(i)];
  if (line.hasName) e.name = line.name;
  e.priority = wholeNumber(line.priority);
  countListedEntry(a, i, section);
  // Listed files are looked up inside the export folder only.
  if (!line.fileName.empty() && !isPlainFileName(line.fileName))
    return failure(faultOf(RebuildFault::Kind::NotPlainFileName, line.fileName));
  const std::optional<Bytes> file = readListedFile(line.fileName);
  if (!file) return failure(faultOf(RebuildFault::Kind::FileMissing, line.fileName));
  if (isSongFileName(line.fileName)) {
    // A song listed outside the song section is dropped.
    if (a.firstSong > 0 && i >= a.firstSong) e.data = songWithoutExportTag(*file);
    return {};
  }
  const ImportOutcome outcome = readSoundFile(line.fileName, *file, soundForm, section, e);
  if (outcome.fault != ImportFault::None) {
    RebuildFault f = faultOf(RebuildFault::Kind::ImportFailed, line.fileName);
    f.import = outcome;
    return failure(f);
  }
  return {};
}

// The name a rebuild makes of `name` when LIST.TXT quotes it.
Bytes listedNameOf(const Bytes& name) {
  SoundEntry e;
  e.name = name;
  const ListLine line = parseListLine(listEntryLine(0, "X", e, SoundKind::PcSpeaker));
  return line.hasName ? line.name : Bytes();
}

// What LISTMORE.DAT gives back where the list could not say it: the
// exported counters while the list's lines still derive the counters they
// derived when it was written, and the exact names and priorities of the
// entries the list does not name otherwise (no line, or the name as quoted).
void applyListMoreCounts(SoundArchive& a, const ListMore& more) {
  if (countsOf(a) == more.listedCounts) setCounts(a, more.counts);
}

void applyListMoreNames(SoundArchive& a, const ListMore& more, const std::array<bool, kMaxEntries>& listed) {
  const int n = std::min<int>(a.entryCount, static_cast<int>(more.entries.size()));
  if (more.hasLayout) {
    a.sndLayout = more.sndLayout;
    a.audioLayout = more.audioLayout;
  }
  for (int i = 0; i < n; ++i) {
    SoundEntry& e = a.entries[static_cast<size_t>(i)];
    const ListMoreEntry& kept = more.entries[static_cast<size_t>(i)];
    e.placeholderBytes = kept.placeholderBytes;
    e.placeholderFlag = kept.placeholderFlag;
    e.shortChunk = kept.shortChunk;
    if (!listed[static_cast<size_t>(i)]) {
      e.name = kept.name;
      e.priority = kept.priority;
    } else if (e.name == listedNameOf(kept.name)) {
      e.name = kept.name;
    }
  }
}

std::optional<ListMore> listMoreFor(const Bytes& listDat, const std::optional<Bytes>& listMore) {
  if (!listMore) return std::nullopt;
  std::optional<ListMore> more = parseListMore(*listMore);
  if (!more || !describesListDat(*more, listDat)) return std::nullopt;
  return more;
}

}  // namespace

ListDatHeader readListDatHeader(const Bytes& dat) {
  ListDatHeader h;
  h.gameIndex = byteAt(dat, 0);
  h.archiveType = archiveTypeOfByte(byteAt(dat, 1));
  const ArchiveType rowType = gameRow(h.gameIndex).archiveType;
  // An AUDIOT type on a Keen 1-3 row is Duke Nukem II's AUDIOT.MNI (row 21).
  const bool audiotType = h.archiveType >= ArchiveType::AudioPlain && h.archiveType <= ArchiveType::AudioPassThrough;
  h.soundForm = ((rowType == ArchiveType::Snd && !audiotType) || rowType == ArchiveType::Unsupported)
                    ? SoundForm::Word
                    : SoundForm::Byte;
  h.extension = rowExtension(h.gameIndex);
  const char* stem = h.archiveType == ArchiveType::Snd          ? "SOUNDS"
                     : h.archiveType == ArchiveType::AudioPlain ? "AUDIOT"
                                                                : "AUDIO";
  h.target = stem + h.extension;
  h.listedCount = readS16(dat, 2);
  h.listWord = readS16(dat, 4);
  return h;
}

ListDatHeader readListHeaders(const Bytes& listDat, const std::optional<Bytes>& listMore) {
  ListDatHeader h = readListDatHeader(listDat);
  const std::optional<ListMore> more = listMoreFor(listDat, listMore);
  if (!more) return h;
  h.soundForm = more->soundForm;
  h.target = dropLast(h.target, h.extension.size()) + more->extension;
  h.extension = more->extension;
  // The file that was exported, under its own name.
  if (!more->fileName.empty() && isPlainFileName(more->fileName) && !containsText(more->fileName, "..") &&
      endsWith(upperCase(more->fileName), upperCase(more->extension)))
    h.target = more->fileName;
  return h;
}

ArchiveCounts listedCounts(const Bytes& listText, const Bytes& listDat, SoundForm soundForm) {
  ListDatHeader header = readListDatHeader(listDat);
  header.soundForm = soundForm;
  SoundArchive a;
  ListSection section = ListSection::BeforeFirst;
  for (const std::string& text : splitTextLines(listText)) {
    const ListLine line = parseListLine(text);
    if (line.kind == ListLine::Kind::Section) section = nextSection(section);
    if (line.kind == ListLine::Kind::Entry && indexInRange(line))
      countListedEntry(a, static_cast<int>(line.index), section);
  }
  if (!finishListedCounts(a, header)) return {};
  return countsOf(a);
}

Result<SoundArchive, RebuildFault> rebuildArchive(const Bytes& listText, const Bytes& listDat,
                                                  const ListedFileReader& readListedFile,
                                                  const std::optional<Bytes>& listMore) {
  const ListDatHeader header = readListHeaders(listDat, listMore);
  const std::optional<ListMore> more = listMoreFor(listDat, listMore);
  SoundArchive a;
  std::array<bool, kMaxEntries> listed{};
  ListSection section = ListSection::BeforeFirst;
  for (const std::string& text : splitTextLines(listText)) {
    const ListLine line = parseListLine(text);
    if (line.kind == ListLine::Kind::Section) section = nextSection(section);
    if (line.kind != ListLine::Kind::Entry) continue;
    const Result<void, RebuildFault> taken = takeListedEntry(a, line, section, header.soundForm, readListedFile);
    if (!taken) return failure(taken.error());
    listed[static_cast<size_t>(line.index)] = true;
  }
  const Result<void, RebuildFault> counted = finishListedCounts(a, header);
  if (!counted) return failure(counted.error());
  if (more) applyListMoreCounts(a, *more);
  // Instruments the list's files did not bring come from LIST.DAT's slots.
  for (int i = a.pcCount; i < 2 * a.pcCount && i < kMaxEntries; ++i) {
    SoundEntry& e = a.entries[static_cast<size_t>(i)];
    if (e.instrument.empty())
      e.instrument =
          sliceBytes(listDat, kListDatHeaderSize + static_cast<int64_t>(kInstrumentBytes) * i, kInstrumentBytes);
  }
  if (more) applyListMoreNames(a, *more, listed);
  return a;
}
