// Which game a sound file belongs to and which layout it has.
#pragma once
#include <cstdint>
#include <string>

#include "archive/archive_type.h"
#include "platform/bytes.h"

// What the editor and the batch command line keep of an opened sound file's
// identity: its extension, and what identification and the loader made of it.
struct SoundFileIdentity {
  std::string extension;  // the last four characters of the target, e.g. ".CK4"
  std::string exeName;    // the game's executable
  int16_t gameIndex = 0;
  ArchiveType archiveType = ArchiveType::Unknown;
  SoundForm soundForm = SoundForm::Word;
  int32_t listWord = 65535;
  int32_t songTempo = 560;   // IMF ticks per second of the file's songs (archiveSongTempo)
  bool fromTrailer = false;  // gameIndex and archiveType are those the data file's trailer names
  bool audiotTwin = false;   // AUDIOT data under a Keen 1-3 type extension (identifyGame)
  // Chunks or records that did not fit the layout in a file that otherwise
  // did: a save asks before it writes them back as they were read.
  int damagedChunks = 0;
};

struct GameIdentity {
  int16_t gameIndex = 0;  // the game table row; -1 for the layouts no row has
  ArchiveType archiveType = ArchiveType::Unknown;
  std::string exeName;  // the row's executable
  bool fromTrailer = false;  // the row and the type are those a saved data file's trailer names
  // AUDIOT data found under the extension of a Keen 1-3 type game
  // (audiotTwinRow): the row is that of the game that ships it, and the data
  // is uncompressed unless a dictionary is found.
  bool audiotTwin = false;
};

// What lies beside the opened file, as far as identification asks.
struct FilesBeside {
  bool daveGame = false;     // DAVEGAME.EXE
  bool audioHeader = false;  // AUDIOHED with the opened file's extension, in any case
  // The largest offset that AUDIOHED lists: the length of the data file it
  // describes, or up to 16 bytes short of it (Duke Nukem II's two "!ID!"
  // tags follow). -1 when the header could not be read, and under the
  // extensions that only one game uses, where it is not read.
  int64_t audioHeaderEnd = -1;
};

// What lies beside a file in `folder` (as splitFolder gives it) with the
// extension, as identification asks: the folder's names looked up in any case.
FilesBeside filesBeside(const std::string& folder, const std::string& extension);
// Whether the AUDIOHED beside is the header of data of `length` bytes: its
// largest offset is the length or at most 16 bytes short of it (a header that
// could not be read is taken at its name). A song or any other file that
// merely shares the extension is not the data.
bool audioHeaderDescribes(const FilesBeside& beside, size_t length);
// Whether the name (the last part of `target`) is that of the data file an
// AUDIOHED of the extension belongs to: AUDIOT or AUDIO with it, in any case.
bool isAudioDataName(const std::string& target, const std::string& extension);

// Decides from the file's trailer ("MoZa" after the row and type bytes of a
// data file this program saved), else from the extension's letters in the
// game table, else from the content. A DAV file with AUDIO in its name is
// Dave's when DAVEGAME.EXE lies beside it. A file that the extension's row
// would give the Keen 1-3 loader, but that is no SND bank and has an AUDIOHED
// of its extension beside it that describes its length (or that has the data
// file's own name, AUDIOT or AUDIO with the extension), is the AUDIOT data of the other game with that
// extension (Wolfenstein 3-D's .WL1, Duke Nukem II's .MNI); that test takes
// the extension's letters in any case.
GameIdentity identifyGame(const Bytes& content, const std::string& target, const std::string& extension,
                          const FilesBeside& beside);

// Whether the content is a Keen 1-3 type sound bank: it starts with the
// "SND" or "SPK" signature and a zero byte, or its 16-bit length field at
// offset 4 is the file's length and its records fit inside it.
bool isSndBank(const Bytes& content);

// The data file that a dictionary or header file stands for (AUDIODCT or
// AUDIOHED in its name): AUDIO + extension when the folder holds it, AUDIOT +
// extension otherwise. Any other file name stands for itself.
std::string dataFileOf(const std::string& folder, const std::string& target, const std::string& extension);

// What opening a file does, decided by its name and, for a song under another
// name, by its content. The editor runs each; the batch command line does the
// sound files and names the command that does the rest.
enum class FileRun {
  SoundFile,    // identified, loaded and shown in the sound list
  ListRebuild,  // a LIST.TXT of an export: the sound file rebuilt from it
  CosmoUnpack,  // COSMOn.VOL or .STN, NUKEM2.CMP, VOLUME1A.MS: the members unpacked
  CosmoPack,    // any other .TXT: the COSMO-type archive packed from that list
  SingleSound,  // an exported .BMP or .WAV
  Executable,   // a game executable: its Keen 1-3 type sound data cut out
  LoneSong,     // a song on its own (.IMF, .WLF or by content): the song editor
};
// The file OMBRELIX.TXT names: its last line (CR LF, CR or LF ends a line),
// an empty one too; nothing for an empty text.
std::string startFileLine(const Bytes& text);

// `target` and `extension` as given (the command line upper-cased, a line of
// OMBRELIX.TXT as written: only ".WLF" is also taken in lower case).
FileRun fileRunOf(const std::string& target, const std::string& extension, const Bytes& content,
                  const FilesBeside& beside);
// A song under a name that does not say so (Cosmo's M*.MNI): its bytes fit
// IMF alone (looksLikeImfSong), and neither a saved file's trailer, an SND
// bank nor an AUDIOHED beside it says it is something else.
bool isLoneSongContent(const Bytes& content, const FilesBeside& beside);

// Takes identifyGame's answer into the file's identity: the game, the
// layout, the executable, and the tempo of the songs (archiveSongTempo of the
// game and the extension).
void adoptIdentity(SoundFileIdentity& file, const GameIdentity& id);
