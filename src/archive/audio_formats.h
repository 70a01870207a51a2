// The two sound file layouts: the Keen 1-3 SND file (PC speaker sounds as
// 16-bit tone words) and the Keen 4-6 AUDIOT data with its AUDIOHED offset
// table and AUDIODCT Huffman dictionary; loading, decoding and saving.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_type.h"
#include "archive/error_code.h"
#include "archive/sound_archive.h"
#include "platform/bytes.h"
#include "platform/result.h"

struct Workspace;

// ---- Keen 1-3 sound files ----

// Fills the archive from an SND file. Returns the count of records the header
// announces (0 read as 63); entries are filled only when the count fits the
// archive (the caller refuses the file otherwise).
int parseSndFile(const Bytes& file, SoundArchive& archive);
// Where the last sound of SND data ends (just after its FF FF), for data
// that may be followed by other bytes; 0 when no sound ends inside it.
int64_t sndSoundsEnd(const Bytes& file);
// Loads the workspace's fileBytes as an SND file, with its console lines.
void loadSndFile(Workspace& ws);

// Word form (16-bit tone words ending FF FF) to byte form (a byte per tone and
// a closing 0x00), and back.
Bytes pcWordsToBytes(const Bytes& words);
Bytes pcBytesToWords(const Bytes& bytes);

// ---- Keen 4-6 audio files ----

struct HuffmanLookup;

// The node tables of an AUDIODCT dictionary (255 nodes, root 254). A child of
// 0 to 255 is a leaf (the decoded byte), 256 to 510 points to node child-256.
struct HuffmanTables {
  std::array<int16_t, 256> left{};
  std::array<int16_t, 256> right{};
  // Where the next bits lead from the root, built from left/right by
  // loadHuffmanTables (or by prepareHuffmanLookup after editing the tables).
  // decodeChunk builds a temporary one when it is missing.
  std::shared_ptr<const HuffmanLookup> lookup;
};
HuffmanTables loadHuffmanTables(const Bytes& dictionary);
// (Re)builds the lookup of `tables` from its node tables.
void prepareHuffmanLookup(HuffmanTables& tables);
// The 1020 bytes of the dictionary under which every byte codes as itself.
Bytes passThroughDictionary();
// Whether a dictionary begins like the pass-through one (its chunks are stored uncoded).
bool isPassThroughDictionary(const Bytes& dictionary);
// Decodes one chunk of Huffman-coded bits: bit 0 of each byte first, from the
// root; stops at expectedLength bytes (one byte when it is 0 or less), when the
// bits run out, or at a child outside 0 to 510.
Bytes decodeChunk(const HuffmanTables& tables, const Bytes& payload, int32_t expectedLength);

// Where an AUDIOT archive comes from once the files are read: the data file,
// the AUDIOHED offsets and the chunk storage (AudioPlain raw, AudioHuffman
// coded, AudioPassThrough uncoded behind a length).
struct AudioArchiveCounts {
  int32_t entryCount = 0;
  int32_t pcCount = 0;
  int32_t songCount = 0;  // before empty leading song chunks are skipped
};
// The counts the header gives: chunks, PC sounds (from the first empty chunk)
// and songs (offsets past that chunk, counted from the end).
AudioArchiveCounts countAudioChunks(const Bytes& header);
// Fills the archive from the data file and header (entryCount must fit the
// archive). `tables` is used for AudioHuffman only.
void parseAudioArchive(const Bytes& data, const Bytes& header, ArchiveType archiveType, const HuffmanTables& tables,
                       SoundArchive& archive);
// The header found inside an executable by the backward scan from the data
// length, or NoHeaderInExecutable (the length is not there) or
// HeaderUnreadable (the scan ran too low).
Result<Bytes, ErrorCode> findHeaderInExecutable(const Bytes& exe, uint64_t dataLength);
// The 1024 dictionary bytes found in an executable (zero-padded where the
// executable ends); all zero when the dictionary's last node is not found.
Bytes findDictionaryInExecutable(const Bytes& exe, int gameIndex);

// Loads the workspace's fileBytes as AUDIOT data with its header and dictionary.
void loadAudioArchive(Workspace& ws);

// ---- Saving ----

// The SND file of a word-form archive.
Bytes buildSndSave(const SoundArchive& archive);
// The AUDIOT data file (chunks and the six-byte trailer) and its AUDIOHED,
// for AudioPlain (raw, "!ID!" before the songs) or AudioPassThrough (length
// prefixes).
struct AudioSave {
  Bytes data;
  Bytes header;
};
AudioSave buildAudioSave(const SoundArchive& archive, ArchiveType archiveType, int gameIndex);
// The text of PATCH.TXT for game row `gameIndex` (CR LF line ends).
Bytes buildPatchScript(int gameIndex, SoundForm soundForm, int32_t firstSong, const std::string& name,
                       const std::string& extension);
// Whether a save of this workspace gets a PATCH.TXT (type 1, 3 or 4, a
// game row with a header offset, and none in the folder yet).
bool patchScriptWanted(Workspace& ws);

enum class SaveMode { Quick, SaveAs };
// Saves the archive, under a name asked for (SaveAs) or under its own
// (Quick); false when nothing was saved (cancelled, refused or failed, with
// its message shown).
bool saveArchive(Workspace& ws, SaveMode mode);
// Writes PATCH.TXT beside the archive when the game needs one and none exists.
void writePatchScript(Workspace& ws, const std::string& name);
