// ombrelix-batch info: what the editor's sound list shows of a file, as text.
#include <cstdio>

#include "archive/game_table.h"
#include "batch/batch_commands.h"
#include "batch/open_sound_file.h"
#include "exchange/exchange_formats.h"

namespace {

const char* typeText(ArchiveType type) {
  switch (type) {
    case ArchiveType::Unknown: return "no layout known";
    case ArchiveType::Snd: return "Keen 1-3 SND file";
    case ArchiveType::AudioPlain: return "AUDIOT data, uncompressed";
    case ArchiveType::AudioHuffman: return "AUDIOT data, Huffman-compressed";
    case ArchiveType::AudioPassThrough: return "AUDIOT data, pass-through dictionary";
    case ArchiveType::Unsupported: return "not supported";
    case ArchiveType::EndsFFFF: return "no known header, ends FF FF";
    case ArchiveType::ShortData: return "no known header, shorter than its first number says";
  }
  return "no layout known";
}

const char* kindWord(SoundKind kind) {
  switch (kind) {
    case SoundKind::PcSpeaker: return "pc";
    case SoundKind::AdLib: return "adlib";
    case SoundKind::Reserved: return "reserved";
    case SoundKind::ImfSong: return "song";
  }
  return "reserved";
}

// A name as the sound list shows it: the file's own in double quotes, the
// game's (which the file does not hold) in angle brackets; bytes outside
// printable ASCII as \xNN.
std::string shownName(const ShownName& name) {
  std::string out = name.fromGame ? "<" : "\"";
  for (const char ch : name.text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c > 0x7E) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out + (name.fromGame ? ">" : "\"");
}

// The game row with its extension, and the file's own extension beside it
// where the two differ (several games share a row).
std::string gameText(int gameIndex, const std::string& shownPath) {
  if (gameIndex < 0) return "none";
  const std::string name = gameRow(gameIndex).name;
  if (name.empty()) return std::to_string(gameIndex) + " (not in the game table)";
  const std::string row = rowExtension(gameIndex);
  const size_t dot = shownPath.find_last_of("./\\");
  const std::string own = dot != std::string::npos && shownPath[dot] == '.' ? shownPath.substr(dot) : "";
  const std::string beside = own.empty() || upperCase(own) == row ? "" : "; this file " + own;
  return std::to_string(gameIndex) + " " + name + " (" + row + beside + ")";
}

}  // namespace

BatchResult runInfo(const CommandArguments& arguments) {
  const Result<OpenedSoundFile, BatchError> opened = openSoundFile(arguments.positional[0], arguments.option("--exe"));
  if (!opened) return failure(opened.error());
  const OpenedSoundFile& file = opened.value();
  const SoundArchive& a = file.archive;

  int pc = 0, adlib = 0, reserved = 0, songs = 0;
  std::string lines;
  for (int i = 0; i < a.entryCount; ++i) {
    const SoundKind kind = exportKindOf(a, i, file.soundForm);
    ++(kind == SoundKind::PcSpeaker ? pc
       : kind == SoundKind::AdLib   ? adlib
       : kind == SoundKind::Reserved ? reserved
                                     : songs);
    const SoundEntry& e = a.entries[static_cast<size_t>(i)];
    const bool sound = kind == SoundKind::PcSpeaker || kind == SoundKind::AdLib;
    char line[96];
    std::snprintf(line, sizeof line, "%5d %-8s %8s ", i, kindWord(kind),
                  sound ? std::to_string(e.priority).c_str() : "-");
    std::string name = shownName(shownEntryName(file.gameNames, i, a));
    if (name.size() < 22) name.resize(22, ' ');
    lines += line + name + " " + std::to_string(e.data.size()) + "\n";
  }
  std::string text = "file:    " + hostPath(file.path()) + "\n";
  text += "game:    " + gameText(file.gameIndex, hostPath(file.path())) + "\n";
  text += "type:    " + std::to_string(static_cast<int>(file.archiveType)) + " (" + typeText(file.archiveType) + ")\n";
  text += "entries: " + std::to_string(a.entryCount) + " (pc " + std::to_string(pc) + ", adlib " +
          std::to_string(adlib) + ", reserved " + std::to_string(reserved) + ", song " + std::to_string(songs) + ")\n";
  text += "index kind     priority name                   length\n";
  return printOutput(text + lines);
}
