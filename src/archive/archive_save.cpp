// Saving the archive: an SND file for the Keen 1-3 family, or the AUDIOT data
// file with its AUDIOHED (and the pass-through AUDIODCT when the archive was
// loaded compressed), plus PATCH.TXT where the game keeps its tables in the
// executable. All files of one save are staged and replaced together.
#include <utility>
#include <vector>

#include "app/errors.h"
#include "app/game_table.h"
#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "platform/files.h"

namespace {

constexpr uint32_t kSndMaxLength = 65535;  // the SND header's 16-bit length and offsets

// A PC speaker or AdLib chunk: the tone/note count without the closing
// byte, the priority word, the instrument, the bytes and the name.
Bytes soundRecord(const SoundEntry& e) {
  Bytes r;
  appendU32(r, static_cast<uint32_t>(e.data.size()) - 1u);  // empty data gives FFFFFFFF
  appendU16(r, static_cast<uint32_t>(e.priority) & 0xFFFF);
  r += e.instrument;
  r += e.data;
  r += e.name;
  return r;
}

Bytes lengthPrefixed(const Bytes& b) {
  Bytes r;
  appendU32(r, static_cast<uint32_t>(b.size()));
  return r + b;
}

}  // namespace

Bytes buildSndSave(const SoundArchive& a) {
  const int count = std::max<int>(0, a.entryCount);
  const uint32_t dataStart = static_cast<uint32_t>(16 + 16 * count);
  Bytes records;
  Bytes area("\x00\x00\xFF\xFF", 4);  // the empty sound every record without data points at
  for (int i = 0; i < count; ++i) {
    const SoundEntry& e = a.entries[static_cast<size_t>(i)];
    if (!e.data.empty()) {
      appendU16(records, dataStart + static_cast<uint32_t>(area.size()));
      appendU8(records, static_cast<uint32_t>(e.priority));
      appendU8(records, 8);
      area += e.data;
    } else {
      appendU16(records, dataStart);
      appendU8(records, static_cast<uint32_t>(e.priority));
      appendU8(records, 1);
    }
    Bytes name = e.name.substr(0, 12);
    name.resize(12, '\0');
    records += name;
  }
  Bytes file("SND\0", 4);
  appendU16(file, static_cast<uint32_t>(16 + records.size() + area.size()));
  appendU16(file, static_cast<uint32_t>(count));
  appendU32(file, static_cast<uint32_t>(count - 3));
  appendU32(file, 0);
  return file + records + area;
}

AudioSave buildAudioSave(const SoundArchive& a, ArchiveType archiveType, int gameIndex) {
  AudioSave s;
  const bool raw = archiveType == ArchiveType::AudioPlain;
  for (int i = 0; i < a.entryCount; ++i) {
    appendU32(s.header, static_cast<uint32_t>(s.data.size()));
    const SoundEntry& e = a.entries[static_cast<size_t>(i)];
    if (i < 2 * a.pcCount) {
      const Bytes r = soundRecord(e);
      s.data += raw ? r : lengthPrefixed(r);
    } else if (i < a.firstSong) {
      // Reserved chunks are written empty; the uncompressed layout marks the
      // end of them with "!ID!".
      if (raw && i == a.firstSong - 1) s.data += "!ID!";
    } else {
      s.data += raw ? e.data : lengthPrefixed(e.data);
    }
  }
  appendU32(s.header, static_cast<uint32_t>(s.data.size()));
  appendU8(s.data, static_cast<uint32_t>(gameIndex));
  appendU8(s.data, archiveTypeByte(archiveType));
  s.data += "MoZa";
  return s;
}

bool saveArchive(Workspace& ws, SaveMode mode) {
  // The name is the target without its extension: four characters, or fewer
  // for the short extensions a rebuild gives some rows (".8", ".").
  const size_t extensionLength =
      !ws.file.extension.empty() && ws.file.extension.size() < 4 && endsWith(ws.file.target, ws.file.extension) ? ws.file.extension.size() : 4;
  std::string name = upperCase(dropLast(ws.file.target, extensionLength));
  const bool saveAs = mode == SaveMode::SaveAs;
  if (saveAs) {
    const std::string typed = askLine(ws.console, "Save sound(s) as: ", true);
    if (typed.empty()) return false;
    name = typed;
  }
  if (ws.file.archiveType < ArchiveType::Snd || ws.file.archiveType > ArchiveType::AudioPassThrough) {
    askLine(ws.console, "Not implemented", true);
    exitProgram();
  }

  std::vector<std::pair<std::string, Bytes>> files;
  if (patchScriptWanted(ws))
    files.emplace_back(ws.file.folder + "PATCH.TXT",
                       buildPatchScript(ws.file.gameIndex, ws.file.soundForm, ws.archive.firstSong, name, ws.file.extension));
  ArchiveType newType = ws.file.archiveType;
  if (ws.file.archiveType == ArchiveType::Snd) {
    const Bytes snd = buildSndSave(ws.archive);
    if (snd.size() > kSndMaxLength) {
      showNotice(ws.console, "Sound file exceeded maximum allowable file length of" + numberText(ws.file.listWord) +
                         " \nPlease use smaller\\shorter\\less sounds when importing!");
      return false;
    }
    files.emplace_back(ws.file.folder + name + ws.file.extension, snd);
  } else {
    if (ws.file.archiveType == ArchiveType::AudioHuffman) {
      files.emplace_back(ws.file.folder + "AUDIODCT" + ws.file.extension, passThroughDictionary());
      newType = ArchiveType::AudioPassThrough;
    }
    AudioSave s = buildAudioSave(ws.archive, newType, ws.file.gameIndex);
    files.emplace_back(ws.file.folder + name + ws.file.extension, std::move(s.data));
    files.emplace_back(ws.file.folder + "AUDIOHED" + ws.file.extension, std::move(s.header));
  }

  const Result<void, FileSetFailure> written = writeFilesAtomic(files);
  if (!written) {
    const FileSetFailure& failure = written.error();
    const std::string& path = files[failure.index].first;
    // The files already put in place are put back, which fails only when the
    // folder itself stops taking changes.
    showNotice(ws.console, failure.incomplete ? "Could not replace " + path + "; the save is incomplete."
                                      : "Could not write " + path + " (nothing was changed).");
    return false;
  }
  ws.file.archiveType = newType;
  // A quicksave keeps the target as it was typed (its case included).
  if (saveAs) ws.file.target = name + ws.file.extension;
  return true;
}
