// Saving the archive: an SND file for the Keen 1-3 family, or the AUDIOT data
// file with its AUDIOHED (and the pass-through AUDIODCT when the archive was
// loaded compressed), plus PATCH.TXT where the game keeps its tables in the
// executable. All files of one save are staged and replaced together.
#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "archive/audio_formats.h"

#include <cctype>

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

std::string saveNameOf(const std::string& target, const std::string& extension) {
  const size_t extensionLength =
      !extension.empty() && extension.size() < 4 && endsWith(target, extension) ? extension.size() : 4;
  return upperCase(dropLast(target, extensionLength));
}

std::string typedSaveName(const std::string& typed, const std::string& extension) {
  if (!extension.empty() && typed.size() > extension.size() && endsWith(upperCase(typed), upperCase(extension)))
    return dropLast(typed, extension.size());
  return typed;
}

std::string savedNameExtension(const std::string& typed, const std::string& extension,
                               const std::string& fileExtension) {
  if (!extension.empty() && typed.size() > extension.size() && endsWith(upperCase(typed), upperCase(extension)))
    return typed.substr(typed.size() - extension.size());
  const bool lower = typed.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos &&
                     typed.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
  if (lower) {
    std::string out = extension;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  return upperCase(fileExtension) == upperCase(extension) ? fileExtension : extension;
}

Result<SaveFiles, SaveRefusal> buildSaveFiles(const SoundArchive& archive, const SaveRequest& r) {
  if (r.archiveType < ArchiveType::Snd || r.archiveType > ArchiveType::AudioPassThrough)
    return failure(SaveRefusal::LayoutNotWritable);
  SaveFiles out;
  if (patchScriptWanted(r.archiveType, r.gameIndex, r.patchPresent))
    out.files.emplace_back(r.folder + "PATCH.TXT",
                           buildPatchScript(r.gameIndex, r.soundForm, archive.firstSong, r.name, r.extension));
  out.savedType = r.archiveType;
  if (r.archiveType == ArchiveType::Snd) {
    Bytes snd = buildSndSave(archive);
    if (snd.size() > kSndMaxLength) return failure(SaveRefusal::SndTooLong);
    out.files.emplace_back(r.folder + r.name + (r.nameExtension.empty() ? r.extension : r.nameExtension), std::move(snd));
  } else {
    if (r.archiveType == ArchiveType::AudioHuffman) {
      out.files.emplace_back(r.folder + "AUDIODCT" + r.extension, passThroughDictionary());
      out.savedType = ArchiveType::AudioPassThrough;
    }
    AudioSave s = buildAudioSave(archive, out.savedType, r.gameIndex);
    out.files.emplace_back(r.folder + r.name + (r.nameExtension.empty() ? r.extension : r.nameExtension),
                           std::move(s.data));
    out.files.emplace_back(r.folder + "AUDIOHED" + r.extension, std::move(s.header));
  }
  return out;
}
