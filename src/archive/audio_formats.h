// The two sound file layouts: the Keen 1-3 SND file (PC speaker sounds as
// 16-bit tone words) and the Keen 4-6 AUDIOT data with its AUDIOHED offset
// table and AUDIODCT Huffman dictionary; reading, decoding and saving to
// bytes.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_type.h"
#include "archive/error_code.h"
#include "archive/sound_archive.h"
#include "platform/bytes.h"
#include "platform/result.h"

// ---- Whether a file fits the layout it was read with ----

// How many chunks (or SND records) that hold data were checked, and how many
// of them do not fit the layout: a compressed file read as uncompressed, or
// an SND bank read as AUDIOT data, gives lengths that run past their chunks.
struct LayoutFit {
  int checked = 0;
  int misfits = 0;
  // Most of them do not fit: the file is not of this layout, and showing or
  // saving it would show garbage and destroy it.
  bool refused() const { return misfits > 0 && 2 * misfits > checked; }
  // A few do not fit in a file that otherwise does: it opens, damaged.
  bool damaged() const { return misfits > 0 && !refused(); }
};
// The sentence that says which layout was tried and what does not fit, e.g.
// "AUDIO.ABS does not read as uncompressed sound data: 61 of 69 chunks are
// shorter than their lengths say".
std::string layoutMisfitText(const std::string& fileName, ArchiveType archiveType, const LayoutFit& fit);

// ---- Keen 1-3 sound files ----

// Fills the archive from an SND file. Returns the count of records the header
// announces (0 read as 63); entries are filled only when the count fits the
// archive (the caller refuses the file otherwise).
int parseSndFile(const Bytes& file, SoundArchive& archive);
// Every record the game reads data for (flag 2 or more) must point into the
// file's data area, after the records.
LayoutFit checkSndFit(const Bytes& file);
// Where the last sound of SND data ends (just after its FF FF), for data
// that may be followed by other bytes; 0 when no sound ends inside it.
int64_t sndSoundsEnd(const Bytes& file);
// The SND data inside a Keen 1-3 executable: from its "SND\0" (or "SPK\0")
// signature on, as long as the 16-bit length after it says, but at least to
// the end of its last sound, and to the end of the executable for a negative
// length; NoSoundData when there is no signature.
Result<Bytes, ErrorCode> cutSndData(const Bytes& executable);
// Where cutSndData finds the data: the signature's position and the bytes cut.
struct FoundInExecutable {
  int64_t position = 0;
  Bytes bytes;
};
Result<FoundInExecutable, ErrorCode> locateSndData(const Bytes& executable);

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
// The code of one byte value: its path from the root, the first bit lowest
// in words[0] (a path passes each node at most once, so 255 bits at most).
struct HuffmanCode {
  uint32_t bits = 0;  // 0: the dictionary has no path to this byte
  std::array<uint64_t, 4> words{};
};
// The codes of every byte value a dictionary reaches from its root (a proper
// tree of 255 nodes reaches all 256). Where loops or shared nodes give a byte
// several paths, one of them; every path given decodes to its byte.
struct HuffmanCodes {
  std::array<HuffmanCode, 256> code;
  // The same codes of at most 56 bits, for the encoder's fast steps: the
  // bits shifted up by 8 above their count; 0 for a longer code or none.
  std::array<uint64_t, 256> packed{};
};
HuffmanCodes huffmanCodesOf(const HuffmanTables& tables);
// The coded bits of a chunk as decodeChunk reads them back: bit 0 of each
// byte first, the unused bits of the last byte 0. Fails with the first byte
// value the codes do not hold.
Result<Bytes, uint8_t> encodeChunk(const HuffmanCodes& codes, const Bytes& chunk);
// The lowest byte value of `chunk` that has no code, if any.
std::optional<uint8_t> firstUncodedByte(const HuffmanCodes& codes, const Bytes& chunk);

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
// archive). `tables` is used for AudioHuffman only. Gives how the chunks fit
// the layout: compressed chunks must decode to their stated lengths,
// pass-through ones hold what their length says, and the sound chunks of
// uncompressed data hold the tone or note bytes their length word counts.
LayoutFit parseAudioArchive(const Bytes& data, const Bytes& header, ArchiveType archiveType, const HuffmanTables& tables,
                       SoundArchive& archive);
// The header found inside an executable by the backward scan from the data
// length, or NoHeaderInExecutable (the length is not there) or
// HeaderUnreadable (the scan ran too low).
Result<Bytes, ErrorCode> findHeaderInExecutable(const Bytes& exe, uint64_t dataLength);
// The same with the position of the header's leading zero offset.
Result<FoundInExecutable, ErrorCode> locateHeaderInExecutable(const Bytes& exe, uint64_t dataLength);
// The 1024 dictionary bytes found in an executable (zero-padded where the
// executable ends); all zero when the dictionary's last node is not found.
Bytes findDictionaryInExecutable(const Bytes& exe, int gameIndex);
// Where findDictionaryInExecutable takes its 1024 bytes from (before the
// start of the executable, or reaching past its end, where it is cut short);
// nothing when the dictionary's last node is not found.
std::optional<int64_t> locateDictionaryInExecutable(const Bytes& exe, int gameIndex);

// ---- An AUDIOT archive from its files ----

// A file the loader asked for: whether it has been looked for, and its bytes
// when it is there.
struct LookedUpFile {
  bool lookedFor = false;
  std::optional<Bytes> bytes;
};
// What the loader works from. It asks for each file only when it needs it;
// the caller looks the file up and calls again with it.
struct AudioSources {
  Bytes data;
  int gameIndex = 0;
  LookedUpFile dictionary;  // AUDIODCT beside the data
  LookedUpFile header;      // AUDIOHED beside the data
  std::optional<Bytes> executable;  // the game's executable, once it was read
  // The data may be uncompressed with no dictionary anywhere (AUDIOT data
  // found under a Keen 1-3 type extension): the executable is looked for
  // without asking the user, and when it is not there either the chunks are
  // read as they are.
  bool dictionaryOptional = false;
  bool executableAbsent = false;  // looked for and not there (for an optional dictionary)
  // The data file's trailer says this program saved it uncompressed: no
  // dictionary is looked for.
  bool savedPlain = false;
};
// What the loader needs next.
enum class AudioPart { Dictionary, Header, Executable };
// What the loader did on the way, in order.
enum class AudioLoadNote {
  DictionaryFromExecutable,
  NoDictionaryInExecutable,
  HeaderFromExecutable,
  NoDictionaryNorExecutable,  // an optional dictionary: neither AUDIODCT nor the executable is there
};
// Why the files make no archive.
enum class AudioLoadFault {
  NoHeaderInExecutable,
  HeaderUnreadable,
  HeaderLength,
  TooManyEntries,
  NoHeader,  // no AUDIOHED beside the data and no executable to find it in
};
// The coded form an AudioHuffman archive was loaded in, kept to save it in
// the same form: its dictionary, and the stored bytes (32-bit unpacked length
// and coded bits) of each chunk that was read, under the key of the chunk a
// save builds from the entry read out of it (savedChunkKey), so that an entry
// saved unchanged gets back the bytes the file had.
struct HuffmanForm {
  Bytes dictionary;
  std::map<Bytes, Bytes> storedChunks;
};
// The stored bytes of the chunks of AudioHuffman data that `archive` was
// parsed from. A chunk's bytes end where the next chunk in the data starts
// (offsets need not ascend); bytes that would no longer decode to the same
// chunk cut that way are not kept.
std::map<Bytes, Bytes> storedChunksOf(const Bytes& data, const Bytes& header, const HuffmanTables& tables,
                                      const SoundArchive& archive);
// The form to code a rebuilt archive in with a dictionary found for it
// (AUDIODCT, or the bytes findDictionaryInExecutable gives): none for no
// dictionary (all zero) or the pass-through one, whose archives are saved
// uncoded.
std::shared_ptr<const HuffmanForm> codingFormOf(const Bytes& dictionary);
struct AudioLoadStep {
  std::vector<AudioLoadNote> notes;     // everything done since the start, also on a repeated call
  std::optional<AudioPart> wanted;      // the loader must be given this first
  std::optional<AudioLoadFault> fault;  // the files cannot be loaded
  ArchiveType archiveType = ArchiveType::Unknown;
  AudioArchiveCounts counts;  // from the header, once it is known
  SoundArchive archive;       // filled when nothing is wanted and nothing is wrong
  LayoutFit fit;              // of the filled archive
  // With the archive, for AudioHuffman data: the form to save it in.
  std::shared_ptr<const HuffmanForm> huffman;
};
// One step of loading: the rows 34 to 36 and data saved uncompressed store
// their chunks raw and need no dictionary; every other row reads AUDIODCT
// beside the data, or from the executable (which has none when the data is
// uncompressed, as Wolfenstein 3-D's), then AUDIOHED beside the data, or from
// the executable.
AudioLoadStep assembleAudioArchive(const AudioSources& sources);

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
// The uncoded chunk a compressed save writes for entry `index` (the record
// of a sound, the data of a song; empty for a reserved chunk or a song
// without data, which are stored as no bytes, and for an empty chunk that
// stays as it was read), and the key it is kept under in a HuffmanForm (the
// chunk behind its kind, as the same bytes read as another kind give another
// entry).
Bytes savedChunk(const SoundArchive& archive, int index);
Bytes savedChunkKey(const SoundArchive& archive, int index);
// A byte that a compressed save would have to code and the dictionary has
// no code for: the first one, in entry order.
struct UncodedByte {
  int entry = 0;
  uint8_t value = 0;
};
std::optional<UncodedByte> firstUncodedByte(const SoundArchive& archive, const HuffmanForm& form);
// What the refusal of such a save says, for the dictionary read from `dictionarySource`.
std::string uncodedByteText(const UncodedByte& uncoded, const std::string& dictionarySource);
// The AudioHuffman data file and header: each chunk as its 32-bit unpacked
// length and its bits coded with the form's dictionary (the bytes it was
// loaded with when it is unchanged), empty chunks as no bytes (or, read so,
// the few bytes they held), then the trailer of type AudioHuffman. Fails when a byte has no code.
Result<AudioSave, UncodedByte> buildCompressedAudioSave(const SoundArchive& archive, const HuffmanForm& form,
                                                        int gameIndex);
// What PATCH.TXT puts into the executable besides the header or bank.
enum class DictionaryPatch {
  Patched,  // the saved AUDIODCT replaces the game's dictionary
  GameOwn,  // the data is coded with the game's own dictionary: no patch
};
// The text of PATCH.TXT for game row `gameIndex` (CR LF line ends).
Bytes buildPatchScript(int gameIndex, SoundForm soundForm, int32_t firstSong, const std::string& name,
                       const std::string& extension, DictionaryPatch dictionary = DictionaryPatch::Patched);
// Whether a save writes PATCH.TXT: for an SND or compressed AUDIOT archive of
// a game whose row has a header offset, and only when there is none yet.
bool patchScriptWanted(ArchiveType archiveType, int gameIndex, bool patchPresent);

// The name a save keeps: the target without its extension (four characters,
// or fewer for the short extensions a rebuild gives some rows, ".8", "."),
// in upper case.
std::string saveNameOf(const std::string& target, const std::string& extension);
// The name a save as keeps from the typed one: as typed, without the file's
// extension when it was typed as well (in any case).
std::string typedSaveName(const std::string& typed, const std::string& extension);
// The extension of a saved data file's name in the case that fits the name:
// as typed when the name ends with it, in lower case for a name typed in
// lower case, else as `fileExtension` (the opened file's, as on the disk).
std::string savedNameExtension(const std::string& typed, const std::string& extension,
                               const std::string& fileExtension);
// What a save writes, into `folder`.
struct SaveRequest {
  ArchiveType archiveType = ArchiveType::Unknown;
  int gameIndex = 0;
  SoundForm soundForm = SoundForm::Word;
  std::string folder;
  std::string name;
  std::string extension;
  // The data file's extension as its name is written (the case the user
  // typed or the file had); empty: `extension`.
  std::string nameExtension;
  bool patchPresent = false;  // PATCH.TXT is in the folder already
  // For AudioHuffman: the form it was loaded in, to save it coded with the
  // same dictionary. Without it the chunks are saved uncoded behind the
  // pass-through dictionary (AudioPassThrough).
  std::shared_ptr<const HuffmanForm> huffman;
  // Writes the form's dictionary as AUDIODCT too: the folder holds no other
  // copy of it for the loader to find.
  bool writeDictionary = false;
};
struct SaveFiles {
  // Paths and contents, to be put in place together in this order.
  std::vector<std::pair<std::string, Bytes>> files;
  // AudioHuffman stays AudioHuffman when saved coded, else becomes AudioPassThrough.
  ArchiveType savedType = ArchiveType::Unknown;
};
enum class SaveRefusal {
  LayoutNotWritable,  // an archive type other than Snd to AudioPassThrough
  SndTooLong,         // the SND file would pass its 16-bit length field
  ByteNotCoded,       // a byte to be coded has no code in the dictionary (firstUncodedByte says which)
};
Result<SaveFiles, SaveRefusal> buildSaveFiles(const SoundArchive& archive, const SaveRequest& request);
