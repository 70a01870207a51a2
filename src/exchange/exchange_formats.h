// The files of an export folder, as byte strings: the sound bitmap, the sound
// wave, the raw sound file (RawSoundFile), LIST.TXT and LIST.DAT, with their
// readers. Nothing here touches the console or a file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_type.h"
#include "archive/identify.h"
#include "archive/sound_archive.h"
#include "platform/bytes.h"

constexpr int kBitmapHeaderSize = 62;
constexpr int kBitmapHeight = 256;
constexpr int kWaveHeaderSize = 46;  // the RIFF header and the "^^" mark
constexpr int kWaveBlockSize = 375;  // audio bytes per sample value
constexpr int kListDatHeaderSize = 6;

// The kind an entry is exported as. A word-form archive (Keen 1-3 layout)
// holds PC speaker sounds only, so every entry of it below entryCount is one,
// even those appended past pcCount. Songs run from firstSong to entryCount
// included: a lone IMF file keeps its song at index entryCount.
SoundKind exportKindOf(const SoundArchive& archive, int index, SoundForm soundForm);

// The byte form of an entry's data: one byte per tone and the closing byte.
Bytes byteFormOf(const Bytes& data, SoundForm soundForm);
// The samples of a byte form: every byte but the closing one.
Bytes samplesOf(const Bytes& byteForm);

// A monochrome BMP, 256 rows high and one column per sample; sample value v
// is one black pixel in stored row (256 - v) mod 256 (row 0 at the bottom).
Bytes buildSoundBitmap(const Bytes& byteForm);

// The audio of a sound wave: a block of 375 bytes per sample, a square wave
// between 0x55 and 0xAB whose phase carries over from block to block.
Bytes buildWaveAudio(const Bytes& byteForm);
// The whole sound wave: the RIFF header (its sizes counting the mark and the
// audio), "^^", the audio, then `record` outside the RIFF chunk.
Bytes buildSoundWave(const Bytes& byteForm, const Bytes& record);

// The RawSoundFile of entry `index`: a 6-byte header (length of data - 1,
// priority byte, kind byte) and for AdLib sounds the 17 instrument bytes,
// then the data and the name as stored; a song's data alone; nothing for a
// reserved slot.
Bytes buildRawSoundFile(const SoundArchive& archive, int index, ArchiveType archiveType, SoundForm soundForm);

// One line of LIST.TXT without its CR LF: "%4d" index, ": '", the file name,
// "' ", the name in double quotes (sounds with a name) and the priority with
// a blank before (or "-") and one after (everything below firstSong).
Bytes listEntryLine(int index, const std::string& fileName, const SoundEntry& entry, SoundKind kind);

// What an export of all writes: the two list files and, per exported entry,
// its index, base name (SOUNDnnn) and the format it is written in.
enum class ExportFormat { Bitmap, Raw, Wave };
struct ExportItem {
  int index = 0;
  std::string baseName;
  ExportFormat format = ExportFormat::Raw;
};
struct ExportListing {
  Bytes listText;
  Bytes listDat;
  Bytes listMore;  // LISTMORE.DAT (list_more.h)
  std::vector<ExportItem> items;
};
struct ExportSettings {
  ExportFormat format = ExportFormat::Raw;
  std::string extension;  // of the loaded file, for raw sound files
  int gameIndex = 0;
  ArchiveType archiveType = ArchiveType::Unknown;
  SoundForm soundForm = SoundForm::Byte;
  int32_t listWord = 0;
  // The extension of exported songs (songFileExtension: ".WLF" for a game
  // whose songs run at 700 ticks a second), in the list and on the files.
  std::string songExtension = ".IMF";
  // The exported file's own name, which a rebuild writes back ("DUKE1.DN1").
  std::string fileName;
};
// The settings an export in `format` of the file takes from its identity.
ExportSettings exportSettingsOf(const SoundFileIdentity& file, ExportFormat format);
ExportListing planExport(const SoundArchive& archive, const ExportSettings& settings);

// The file entry `index` is exported as in `format`: the extension its name
// gets (".BMP", ".WAV", and for raw data the loaded file's extension below
// firstSong, the song extension from there) and its bytes. Nothing for an index outside
// the table.
struct ExportedFile {
  std::string extension;
  Bytes content;
};
std::optional<ExportedFile> exportedFile(const SoundArchive& archive, int index, ExportFormat format,
                                         const ExportSettings& settings);

// ---- Readers ----

// The part of LIST.TXT a line stands in: every line starting "~" begins the
// next one. The import command reads its file as in the AdLib section.
enum class ListSection { BeforeFirst = 0, PcSpeaker = 1, AdLib = 2, Songs = 3, Later = 4 };
// The section a "~" line begins after `section`; Later stays Later.
ListSection nextSection(ListSection section);

// What can be wrong with a file handed to a reader.
enum class ImportFault { None, UnknownKind, NotOurWave, NotMonochrome, NotSoundHeight, TooWide };
struct ImportOutcome {
  ImportFault fault = ImportFault::None;
  int kind = 0;         // the kind byte of a raw sound file
  uint32_t width = 0;   // TooWide: the width the bitmap claims
};

// A RawSoundFile into `to` (data, and name, priority and, in the AdLib
// section, the instrument), converted to `soundForm`.
ImportOutcome readRawSound(const Bytes& file, SoundForm soundForm, ListSection section, SoundEntry& to);
// A sound wave of this program: its appended RawSoundFile.
ImportOutcome readSoundWave(const Bytes& file, SoundForm soundForm, ListSection section, SoundEntry& to);
// A sound bitmap into `to.data` (rows located from the end of the file).
ImportOutcome readSoundBitmap(const Bytes& file, SoundForm soundForm, SoundEntry& to);
// Whether a file name is a song's: "IMF" or "WLF" as its last three letters, in any case.
bool isSongFileName(const std::string& fileName);
// The reader a file's name asks for: a bitmap for "BMP" as its last three
// letters, a sound wave for "WAV" (in any case), a raw sound file otherwise.
ImportOutcome readSoundFile(const std::string& fileName, const Bytes& file, SoundForm soundForm,
                            ListSection section, SoundEntry& to);

// ---- LIST.TXT ----

// Every line feed without a carriage return before it becomes CR LF.
Bytes repairLineEnds(const Bytes& text);

struct ListLine {
  enum class Kind { Ignored, Section, Entry };
  Kind kind = Kind::Ignored;
  double index = 0;  // rounded, not yet range-checked
  std::string fileName;
  bool hasName = false;
  Bytes name;  // the text between the quotes and one 0 byte
  double priority = 0;
};
ListLine parseListLine(const std::string& line);
