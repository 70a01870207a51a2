#include "archive/identify.h"

#include <algorithm>
#include <optional>

#include "archive/game_table.h"
#include "music/lone_song.h"
#include "platform/files.h"

namespace {

bool hasSndSignature(const Bytes& f) {
  return f.size() >= 4 && (f.compare(0, 4, Bytes("SND\0", 4)) == 0 || f.compare(0, 4, Bytes("SPK\0", 4)) == 0);
}

// An AUDIOHED lists 4-byte offsets; a real one has at most a few hundred.
constexpr int64_t kLargestAudioHeader = 4 * 4096;

}  // namespace

FilesBeside filesBeside(const std::string& folder, const std::string& extension) {
  FilesBeside beside;
  beside.daveGame = fileExists(folder + "DAVEGAME.EXE");
  const std::string header = folder + "AUDIOHED" + extension;
  beside.audioHeader = fileExists(header);
  // Its offsets matter only under the extensions that two games share.
  const bool shared = audiotTwinRow(rowOfLetters(upperCase(lastChars(extension, 3)))) != 0;
  if (beside.audioHeader && shared && fileLength(header) <= kLargestAudioHeader) {
    if (const std::optional<Bytes> bytes = readFileBytes(header)) {
      int64_t end = 0;
      for (size_t at = 0; at + 4 <= bytes->size(); at += 4)
        end = std::max<int64_t>(end, readU32(*bytes, static_cast<int64_t>(at)));
      beside.audioHeaderEnd = end;
    }
  }
  return beside;
}

bool audioHeaderDescribes(const FilesBeside& beside, size_t length) {
  if (!beside.audioHeader) return false;
  if (beside.audioHeaderEnd < 0) return true;
  const int64_t n = static_cast<int64_t>(length);
  return n >= beside.audioHeaderEnd && n - beside.audioHeaderEnd <= 16;
}

bool isAudioDataName(const std::string& target, const std::string& extension) {
  const std::string name = upperCase(target.substr(target.find_last_of("\\/") + 1));
  const std::string ext = upperCase(extension);
  return name == "AUDIOT" + ext || name == "AUDIO" + ext;
}

bool isSndBank(const Bytes& f) {
  if (hasSndSignature(f)) return true;
  // A bank whose signature was changed still says its own length, and its
  // records (a count of 0 stands for 63) lie inside the file.
  const size_t records = readU16(f, 6) == 0 ? 63 : readU16(f, 6);
  return f.size() >= 16 && readU16(f, 4) == f.size() && 16 + 16 * records <= f.size();
}

GameIdentity identifyGame(const Bytes& f, const std::string& target, const std::string& extension,
                          const FilesBeside& beside) {
  GameIdentity id;
  const size_t n = f.size();
  if (n >= 6 && f.compare(n - 4, 4, "MoZa") == 0) {
    id.archiveType = archiveTypeOfByte(byteAt(f, n - 5));
    id.gameIndex = byteAt(f, n - 6);
    id.fromTrailer = true;
  }
  if (!id.fromTrailer) {
    const std::string letters = lastChars(extension, 3);
    id.gameIndex = static_cast<int16_t>(rowOfLetters(letters));
    if (id.gameIndex == 8 && containsText(target, "AUDIO")) id.gameIndex = beside.daveGame ? 38 : 37;
    if (id.gameIndex != 0) id.archiveType = gameRow(id.gameIndex).archiveType;
    const int twin = audiotTwinRow(id.gameIndex != 0 ? id.gameIndex : rowOfLetters(upperCase(letters)));
    // The header describes the data, or the file has the data file's own name
    // (its header may have gone out of step with it: the loader says so,
    // where a Keen 1-3 reading would let a save overwrite it).
    const bool headersData = audioHeaderDescribes(beside, n) || (beside.audioHeader && isAudioDataName(target, extension));
    if (twin != 0 && (id.gameIndex == 0 || id.archiveType == ArchiveType::Snd) && headersData && !isSndBank(f)) {
      id.gameIndex = static_cast<int16_t>(twin);
      // The loader settles plain or compressed from the dictionary it finds.
      id.archiveType = ArchiveType::AudioHuffman;
      id.audiotTwin = true;
    }
  }
  if (id.gameIndex == 0) {
    if (hasSndSignature(f)) id.archiveType = ArchiveType::Snd;
    if (n >= 2 && byteAt(f, n - 2) == 0xFF && byteAt(f, n - 1) == 0xFF && id.archiveType < ArchiveType::Snd)
      id.archiveType = ArchiveType::EndsFFFF;
    if (id.archiveType == ArchiveType::Unknown) {
      const int64_t first = readS32(f, 0);
      id.archiveType = first + 100 > static_cast<int64_t>(n) ? ArchiveType::ShortData : ArchiveType::AudioPlain;
      id.gameIndex = 34;
    } else {
      id.gameIndex = 1;
    }
  }
  id.exeName = std::string(gameRow(id.gameIndex).name) + ".EXE";
  if (id.archiveType > ArchiveType::Unsupported) id.gameIndex = -1;
  return id;
}

std::string dataFileOf(const std::string& folder, const std::string& target, const std::string& extension) {
  if (!containsText(target, "AUDIODCT") && !containsText(target, "AUDIOHED")) return target;
  if (fileExists(folder + "AUDIO" + extension)) return "AUDIO" + extension;
  return "AUDIOT" + extension;
}

bool isLoneSongContent(const Bytes& content, const FilesBeside& beside) {
  if (endsWith(content, "MoZa") || isSndBank(content) || audioHeaderDescribes(beside, content.size())) return false;
  return looksLikeImfSong(content);
}

std::string startFileLine(const Bytes& text) {
  std::string last;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == Bytes::npos) end = text.size();
    last = text.substr(i, end - i);
    i = end;
    if (i < text.size()) i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
  }
  return last;
}

FileRun fileRunOf(const std::string& target, const std::string& extension, const Bytes& content,
                  const FilesBeside& beside) {
  if (containsText(target, "LIST.TXT")) return FileRun::ListRebuild;
  if (containsText(target, "VOLUME1A.MS") ||
      (containsText(target, "COSMO") && (extension == ".VOL" || extension == ".STN")) ||
      (containsText(target, "NUKEM2") && extension == ".CMP"))
    return FileRun::CosmoUnpack;
  if (extension == ".BMP" || extension == ".WAV") return FileRun::SingleSound;
  if (extension == ".EXE") return FileRun::Executable;
  if (extension == ".IMF" || extension == ".WLF") return FileRun::LoneSong;
  if (extension == ".TXT") return FileRun::CosmoPack;
  if (upperCase(extension) == ".WLF" || isLoneSongContent(content, beside)) return FileRun::LoneSong;
  return FileRun::SoundFile;
}

void adoptIdentity(SoundFileIdentity& file, const GameIdentity& id) {
  file.gameIndex = id.gameIndex;
  file.archiveType = id.archiveType;
  file.exeName = id.exeName;
  file.fromTrailer = id.fromTrailer;
  file.audiotTwin = id.audiotTwin;
  file.songTempo = archiveSongTempo(file.gameIndex, file.extension);
}
