// The layout of IMF song data: the records of AdLib register writes with
// their delays, the length word of type-1 songs and the 88-byte tag block
// that may follow their records. Pure routines, no console.
#pragma once
#include <cstdint>
#include <string>

#include "platform/bytes.h"

constexpr size_t kImfRecordBytes = 4;
constexpr size_t kSongTagBytes = 88;
constexpr size_t kSongNameBytes = 15;
constexpr size_t kSongCommentBytes = 63;
// The longest records for which length word, records and tag block still fit
// in 64K: 65446 + 2 + 88 = 65536.
constexpr size_t kMaxSongBytes = 65446;
// The most record bytes a 16-bit length word can count.
constexpr size_t kMaxLengthWord = 65535;
// The IMF tempo of the Keen 4-6 engine games, taken where a game's own is not known.
constexpr int kTicksPerSecond = 560;
// Registers A0..B9: note frequency and key-on, the note data a crop always removes.
constexpr uint8_t kFirstNoteRegister = 160;
constexpr uint8_t kLastNoteRegister = 185;

// One register write: register, value, then the delay in ticks (read signed).
struct ImfRecord {
  uint8_t registerNumber = 0;
  uint8_t value = 0;
  int16_t delay = 0;
};

// The tag block after the records of a type-1 song: 01 00, the name (15
// bytes), 0, the comment (63 bytes), 0, "ZOPHIR".
struct SongTagBlock {
  Bytes name;
  Bytes comment;
};

// The two layouts of song data, numbered as the song editor shows them.
enum class SongType : int16_t {
  Bare = 0,        // records from the first byte on
  LengthWord = 1,  // a 16-bit length of the records first, the tag block may follow them
};

// A song as the editor works on it.
struct ImfSong {
  SongType songType = SongType::LengthWord;
  Bytes songRecords;  // without length word and tags
  Bytes songName;     // empty or 15 bytes
  Bytes songComment;  // empty or 63 bytes
};

// Splits song data: data starting 00 00 is Bare (records from byte 0);
// anything else has a length word. Exactly 88 bytes after the
// counted records are the tag block; any other excess is dropped.
ImfSong parseSong(const Bytes& data);

ImfRecord readImfRecord(const Bytes& records, size_t offset);
void appendImfRecord(Bytes& out, const ImfRecord& record);
// The number of whole records; a shorter rest at the end is no record.
size_t recordCount(const Bytes& records);
// The bytes after the last whole record (empty when the length is a multiple of 4).
Bytes partialRecord(const Bytes& records);

// The 88 bytes of a tag block; name and comment padded with zero bytes or cut.
Bytes songTagBytes(const SongTagBlock& tags);
// A typed tag: the text followed by zero bytes, cut to `size` bytes.
Bytes paddedTag(const std::string& text, size_t size);

// The sum of the signed delays, added up in single precision.
float songTotalTicks(const Bytes& records);
// Whole seconds of a tick count at the game's tempo: rounded to whole ticks,
// then divided by ticksPerSecond with the remainder dropped.
long long wholeSeconds(float ticks, int ticksPerSecond);
// A tick count as printed: a blank before it when not negative, at most 7
// significant digits (exponent form beyond that).
std::string tickText(float ticks);

// Scales every delay by the typed speed: the speed rounded and reduced modulo
// 400 gives the factor in percent. Scaled delays are rounded (halves to even),
// reduced modulo 65536 and stored as their low 16 bits. A trailing partial
// record stays as it is.
Bytes changeSongSpeed(const Bytes& records, double typedSpeed);
// The percentage the typed speed stands for (200 doubles every delay).
double speedPercent(double typedSpeed);

// The start tick of a typed crop bound: ticks from 1000 on, seconds below,
// or minutes:seconds (seconds at ticksPerSecond); rounded down, sign dropped.
double cropStartTick(const std::string& line, int ticksPerSecond);
// Whether a typed crop bound is a time the crop reads: a number (seconds
// below 1000, ticks from 1000 on, decimals allowed) or minutes:seconds, each
// part a number that is not negative; blanks around the parts are allowed.
bool isCropBound(const std::string& line);
// The end tick of a typed crop bound: rounded to the nearest tick (the m:ss
// form to whole seconds first), sign dropped; 0 or beyond the song means the
// song's end (totalTicks rounded).
double cropEndTick(const std::string& line, float totalTicks, int ticksPerSecond);

// Cuts the ticks from start to end out of the records: the head up to the
// first record whose running time reaches the start, the tail from the last
// record whose running time stays at or before the end; without `cut` the
// setup records (registers outside A0..B9) in between stay with delay 0.
// A start beyond the running time of the last record cuts nothing; a trailing
// partial record stays at the end.
Bytes cropSong(const Bytes& records, double startTick, double endTick, bool cut);

// Whether the records fit a 16-bit length word.
bool fitsLengthWord(const ImfSong& song);
// The data an export writes: length word, records, and the tag block when the
// song has a length word and a 15-byte name; a Bare song as stored.
Bytes exportedSongData(const ImfSong& song);
// The data kept in the entry when the editor is left: length word and
// records (and the tag block when both tags are set), or for a Bare song the
// records alone, led by the record 00 00 00 00 when they do not start with
// two zero bytes (which is what makes them read as Bare).
Bytes storedSongData(const ImfSong& song);

// The tag an exported song file gets when nothing follows its records, so
// that players which read a length word only with a tag after the records
// (AdPlug's IMF player) take the file: a footer in the form AdPlug reads,
// 0x1A, the song's name, an empty author and the remark below, each ended by
// a zero byte. The import takes it off again.
inline constexpr char kExportTagRemark[] = "tag added by the Ombrelix export";
// Song data as an exported file: data with a length word and nothing after
// its records gets the tag naming `name`; any other data is returned as it is.
Bytes playableSongFile(const Bytes& data, const std::string& name);
// Song data read from a file: the tag playableSongFile adds is taken off.
Bytes songWithoutExportTag(const Bytes& file);
