#include "exchange/exchange_formats.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "archive/audio_formats.h"
#include "archive/game_table.h"
#include "exchange/list_more.h"
#include "exchange/list_rebuild.h"
#include "music/imf_song.h"
#include "platform/numbers.h"

namespace {

constexpr uint32_t kWaveRate = 44100;

Bytes instrumentSlot(const Bytes& instrument) {
  Bytes slot = instrument.substr(0, kInstrumentBytes);
  slot.resize(kInstrumentBytes, '\0');
  return slot;
}

// The length field of a RawSoundFile: the data size minus one, so an empty
// sound stores 0xFFFFFFFF.
uint32_t storedLength(const Bytes& data) { return static_cast<uint32_t>(data.size()) - 1u; }

}  // namespace

SoundKind exportKindOf(const SoundArchive& a, int index, SoundForm soundForm) {
  if (index >= a.firstSong && index <= a.entryCount) return SoundKind::ImfSong;
  if (soundForm == SoundForm::Word && index >= 0 && index < a.entryCount) return SoundKind::PcSpeaker;
  if (index >= a.firstSong) return SoundKind::Reserved;
  return kindOf(a, index);
}

Bytes byteFormOf(const Bytes& data, SoundForm soundForm) {
  return soundForm == SoundForm::Word ? pcWordsToBytes(data) : data;
}

Bytes samplesOf(const Bytes& byteForm) { return dropLast(byteForm, 1); }

Bytes buildSoundBitmap(const Bytes& byteForm) {
  const Bytes samples = samplesOf(byteForm);
  const size_t n = samples.size();
  const size_t rowBytes = ((n + 7) / 8 + 3) / 4 * 4;
  Bytes bmp = "BM";
  appendU32(bmp, static_cast<uint32_t>(kBitmapHeaderSize + kBitmapHeight * rowBytes));
  appendU32(bmp, 0);
  appendU32(bmp, kBitmapHeaderSize);
  appendU32(bmp, 40);
  appendU32(bmp, static_cast<uint32_t>(n));
  appendU32(bmp, kBitmapHeight);
  appendU16(bmp, 1);
  appendU16(bmp, 1);
  bmp.append(24, '\0');
  bmp += Bytes("\xFF\xFF\xFF\0\0\0\0\0", 8);  // colour 0 white, colour 1 black
  bmp.append(kBitmapHeight * rowBytes, '\0');
  for (size_t x = 0; x < n; ++x) {
    const int v = static_cast<uint8_t>(samples[x]);
    const size_t row = static_cast<size_t>((256 - v) % 256);
    bmp[kBitmapHeaderSize + row * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x % 8));
  }
  return bmp;
}

Bytes buildWaveAudio(const Bytes& byteForm) {
  const Bytes samples = samplesOf(byteForm);
  Bytes audio;
  audio.reserve(samples.size() * kWaveBlockSize);
  // The phase carry is the fraction carryNum / carryDen of a period; kept as
  // a ratio of whole numbers so that the cut into the next period is exact.
  int64_t carryNum = 0, carryDen = 1;
  for (const char c : samples) {
    const int v = static_cast<uint8_t>(c);
    if (v == 0) {
      audio.append(kWaveBlockSize, '\0');
      carryNum = 0;
      carryDen = 1;
      continue;
    }
    const int64_t h = static_cast<int64_t>(roundHalfEven(1.5 * v));
    const int64_t len = 2 * h;
    const Bytes period = Bytes(static_cast<size_t>(h), '\x55') + Bytes(static_cast<size_t>(h), '\xAB');
    const int64_t take = len * carryNum / carryDen;
    Bytes block = take >= len ? period : period.substr(static_cast<size_t>(len - take));
    if (block.size() == 1 || (block.size() >= 2 && block[0] != block[1])) block.erase(0, 1);
    for (int64_t k = 0; k < kWaveBlockSize / len + 1; ++k) block += period;
    int64_t rest = static_cast<int64_t>(block.size() % kWaveBlockSize);
    if (rest > len) rest -= len;  // a carry above one period loses one period, once
    carryNum = rest;
    carryDen = len;
    audio.append(block, 0, kWaveBlockSize);
  }
  return audio;
}

Bytes buildSoundWave(const Bytes& byteForm, const Bytes& record) {
  const Bytes audio = buildWaveAudio(byteForm);
  const uint32_t f = static_cast<uint32_t>(kWaveHeaderSize + audio.size());
  Bytes wav = "RIFF";
  appendU32(wav, f - 8);
  wav += "WAVEfmt ";
  appendU32(wav, 16);
  appendU16(wav, 1);  // PCM
  appendU16(wav, 1);  // mono
  appendU32(wav, kWaveRate);
  appendU32(wav, kWaveRate);
  appendU16(wav, 1);
  appendU16(wav, 8);
  wav += "data";
  appendU32(wav, f - 44);
  wav += "^^";
  return wav + audio + record;
}

Bytes buildRawSoundFile(const SoundArchive& a, int index, ArchiveType archiveType, SoundForm soundForm) {
  if (index < 0 || index > kMaxEntries) return {};
  const SoundEntry& e = a.entries[static_cast<size_t>(index)];
  const SoundKind kind = exportKindOf(a, index, soundForm);
  if (kind == SoundKind::ImfSong) return e.data;
  if (kind == SoundKind::Reserved) return {};
  Bytes raw;
  appendU32(raw, storedLength(e.data));
  appendU8(raw, static_cast<uint32_t>(e.priority));
  if (kind == SoundKind::PcSpeaker) {
    appendU8(raw, archiveTypeByte(archiveType));
  } else {
    appendU8(raw, archiveTypeByte(archiveType) + 10u);
    // Always 17 bytes, so that the data stays at offset 23 for the reader.
    raw += instrumentSlot(e.instrument);
  }
  return raw + e.data + e.name;
}

Bytes listEntryLine(int index, const std::string& fileName, const SoundEntry& e, SoundKind kind) {
  char number[16];
  std::snprintf(number, sizeof number, "%4d", index);
  Bytes line = std::string(number) + ": '" + fileName + "' ";
  if ((kind == SoundKind::PcSpeaker || kind == SoundKind::AdLib) && !e.name.empty()) line += "\"" + e.name + "\"";
  if (kind != SoundKind::ImfSong) line += numberText(e.priority) + " ";
  return line;
}

ExportSettings exportSettingsOf(const SoundFileIdentity& file, ExportFormat format) {
  ExportSettings settings;
  settings.format = format;
  settings.extension = file.extension;
  settings.gameIndex = file.gameIndex;
  settings.archiveType = file.archiveType;
  settings.soundForm = file.soundForm;
  settings.listWord = file.listWord;
  settings.songExtension = songFileExtension(file.songTempo);
  return settings;
}

ExportListing planExport(const SoundArchive& a, const ExportSettings& s) {
  ExportListing out;
  appendU8(out.listDat, static_cast<uint32_t>(s.gameIndex));
  appendU8(out.listDat, archiveTypeByte(s.archiveType));
  appendU16(out.listDat, static_cast<uint32_t>(a.entryCount));
  appendU16(out.listDat, static_cast<uint32_t>(s.listWord));
  out.listText = "\r\n~PC Speaker sounds:\r\n";
  ExportFormat format = s.format;
  std::string listExtension =
      format == ExportFormat::Bitmap ? ".BMP" : format == ExportFormat::Wave ? ".WAV" : s.extension;
  const int count = std::min<int>(a.entryCount, kMaxEntries);
  for (int i = 0; i < count; ++i) {
    const SoundEntry& e = a.entries[static_cast<size_t>(i)];
    // A word-form archive has no AdLib section (see exportKindOf).
    if (i == a.pcCount && s.soundForm != SoundForm::Word) out.listText += "\r\n~Adlib sounds:\r\n";
    if (i == a.firstSong) {
      out.listText += "\r\n~IMF music:\r\n";
      format = ExportFormat::Raw;
      listExtension = s.songExtension;
    }
    const SoundKind kind = exportKindOf(a, i, s.soundForm);
    if (kind != SoundKind::Reserved && !e.data.empty()) {
      char base[16];
      std::snprintf(base, sizeof base, "SOUND%03d", i);
      out.listText += listEntryLine(i, base + listExtension, e, kind) + "\r\n";
      out.items.push_back({i, base, format});
    }
    if (!e.instrument.empty()) {
      const size_t at = kListDatHeaderSize + kInstrumentBytes * static_cast<size_t>(i);
      if (out.listDat.size() < at) out.listDat.resize(at, '\0');
      out.listDat.replace(at, kInstrumentBytes, instrumentSlot(e.instrument));
    }
  }
  ListMore more;
  more.gameByte = static_cast<uint8_t>(s.gameIndex);
  more.typeByte = archiveTypeByte(s.archiveType);
  more.soundForm = s.soundForm;
  more.counts = countsOf(a);
  more.counts.entryCount = static_cast<int16_t>(count);
  more.listedCounts = listedCounts(out.listText, out.listDat, s.soundForm);
  more.extension = s.extension;
  for (int i = 0; i < count; ++i) {
    const SoundEntry& e = a.entries[static_cast<size_t>(i)];
    more.entries.push_back({e.priority, e.name, e.placeholderBytes, e.placeholderFlag, e.shortChunk});
  }
  more.fileName = s.fileName;
  more.sndLayout = a.sndLayout;
  more.audioLayout = a.audioLayout;
  out.listMore = listMoreBytes(more);
  return out;
}

std::optional<ExportedFile> exportedFile(const SoundArchive& a, int index, ExportFormat format,
                                         const ExportSettings& s) {
  if (index < 0 || index > kMaxEntries) return std::nullopt;
  const Bytes& data = a.entries[static_cast<size_t>(index)].data;
  switch (format) {
    case ExportFormat::Bitmap: return ExportedFile{".BMP", buildSoundBitmap(byteFormOf(data, s.soundForm))};
    case ExportFormat::Wave:
      return ExportedFile{".WAV", buildSoundWave(byteFormOf(data, s.soundForm),
                                                 buildRawSoundFile(a, index, s.archiveType, s.soundForm))};
    case ExportFormat::Raw: break;
  }
  if (index >= a.firstSong && exportKindOf(a, index, s.soundForm) == SoundKind::ImfSong) {
    // A song file names its song in the tag it may need: the entry's name,
    // or its number among the songs.
    const Bytes& name = a.entries[static_cast<size_t>(index)].name;
    const std::string shown = name.substr(0, name.find('\0'));
    return ExportedFile{s.songExtension,
                        playableSongFile(data, shown.empty() ? "Song " + std::to_string(index - a.firstSong) : shown)};
  }
  return ExportedFile{index < a.firstSong ? s.extension : s.songExtension,
                      buildRawSoundFile(a, index, s.archiveType, s.soundForm)};
}

// ---- Readers ----

bool isSongFileName(const std::string& fileName) {
  const std::string end = upperCase(lastChars(fileName, 3));
  return end == "IMF" || end == "WLF";
}

ListSection nextSection(ListSection section) {
  return section >= ListSection::Later ? ListSection::Later : static_cast<ListSection>(static_cast<int>(section) + 1);
}

ImportOutcome readRawSound(const Bytes& file, SoundForm soundForm, ListSection section, SoundEntry& to) {
  ImportOutcome outcome;
  const int64_t size = static_cast<uint32_t>(readU32(file, 0) + 1u);
  const int k = byteAt(file, 5);
  outcome.kind = k;
  const bool pc = k >= 1 && k <= 4, adlib = k >= 12 && k <= 14;
  if (!pc && !adlib) {
    outcome.fault = ImportFault::UnknownKind;
    return outcome;
  }
  if (to.priority == 0) to.priority = byteAt(file, 4);
  const int64_t headerSize = pc ? 6 : 23;
  if (static_cast<int64_t>(file.size()) > headerSize + size) to.name = sliceFrom(file, headerSize + size);
  const Bytes stored = sliceBytes(file, headerSize, size);
  if (k == 1) {
    to.data = soundForm == SoundForm::Word ? stored : pcWordsToBytes(stored);
  } else if (soundForm == SoundForm::Word) {
    // A word-form archive has no AdLib sounds: the instrument is not taken.
    to.data = pcBytesToWords(stored);
  } else {
    to.data = stored;
    if (adlib && section == ListSection::AdLib) to.instrument = sliceBytes(file, 6, kInstrumentBytes);
  }
  return outcome;
}

ImportOutcome readSoundWave(const Bytes& file, SoundForm soundForm, ListSection section, SoundEntry& to) {
  if (byteAt(file, 44) != '^' || byteAt(file, 45) != '^') return {ImportFault::NotOurWave, 0};
  // The record lies behind the RIFF chunk; the audio itself is never read.
  const int64_t riffEnd = static_cast<int64_t>(readU32(file, 4)) + 8;
  return readRawSound(sliceFrom(file, riffEnd), soundForm, section, to);
}

namespace {

// The lightness of palette entry `index` (blue, green, red, 0 from offset 54 on).
int paletteLightness(const Bytes& file, int index) {
  const int at = 54 + 4 * index;
  return 114 * byteAt(file, at) + 587 * byteAt(file, at + 1) + 299 * byteAt(file, at + 2);
}

}  // namespace

ImportOutcome readSoundBitmap(const Bytes& file, SoundForm soundForm, SoundEntry& to) {
  // The export's shape: one bit a pixel, uncompressed, a palette of two
  // different colours and the pixels from offset 62 on.
  if (byteAt(file, 10) != kBitmapHeaderSize || readU16(file, 28) != 1 || readU32(file, 30) != 0 ||
      paletteLightness(file, 0) == paletteLightness(file, 1))
    return {ImportFault::NotMonochrome, 0};
  // The darker colour draws the tones, whichever palette index holds it (the
  // export puts white first; paint programs often put black first).
  const uint8_t inkFlip = paletteLightness(file, 1) < paletteLightness(file, 0) ? 0x00 : 0xFF;
  if (readU32(file, 22) != static_cast<uint32_t>(kBitmapHeight)) return {ImportFault::NotSoundHeight, 0};
  const uint64_t width = readU32(file, 18);
  const int64_t rowBytes = static_cast<int64_t>((width + 31) / 32 * 4);
  const int64_t len = static_cast<int64_t>(file.size());
  // The 255 rows read must lie in the file; a width the file cannot hold
  // would otherwise make a sound of billions of silent samples.
  if (rowBytes * (kBitmapHeight - 1) > len) return {ImportFault::TooWide, 0, static_cast<uint32_t>(width)};
  Bytes samples;
  samples.reserve(static_cast<size_t>(rowBytes) * 8 + 1);
  for (int64_t b = 0; b < rowBytes; ++b) {
    std::array<uint8_t, 8> value{};
    int found = 0;
    // Rows counted from the top (1); the bottom row (256) is never read, so
    // a pixel there reads as 0. A lower pixel replaces a higher one.
    for (int r = 1; r < kBitmapHeight && found < 8; ++r) {
      const uint8_t bits = static_cast<uint8_t>(byteAt(file, len - rowBytes * r + b) ^ inkFlip);
      for (int j = 0; j < 8 && bits; ++j)
        if (bits & (0x80 >> j)) {
          if (value[j] == 0) ++found;
          value[j] = static_cast<uint8_t>(r);
        }
    }
    samples.append(reinterpret_cast<const char*>(value.data()), value.size());
  }
  samples.resize(static_cast<size_t>(width));
  samples.push_back('\0');
  to.data = soundForm == SoundForm::Word ? pcBytesToWords(samples) : samples;
  return {};
}

ImportOutcome readSoundFile(const std::string& fileName, const Bytes& file, SoundForm soundForm,
                            ListSection section, SoundEntry& to) {
  const std::string suffix = upperCase(lastChars(fileName, 3));
  if (suffix == "BMP") return readSoundBitmap(file, soundForm, to);
  if (suffix == "WAV") return readSoundWave(file, soundForm, section, to);
  return readRawSound(file, soundForm, section, to);
}

// ---- LIST.TXT ----

Bytes repairLineEnds(const Bytes& text) {
  Bytes out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

ListLine parseListLine(const std::string& line) {
  ListLine out;
  if (line.size() < 4) return out;
  if (line[0] == '~') {
    out.kind = ListLine::Kind::Section;
    return out;
  }
  const size_t colon = line.find(':'), quote = line.find('\'');
  if (colon == std::string::npos || quote == std::string::npos) return out;
  out.kind = ListLine::Kind::Entry;
  out.index = roundHalfEven(leadingNumber(line.substr(0, colon)));
  const size_t close = line.find('\'', quote + 1);
  if (close == std::string::npos) return out;  // a single quote: no file name
  out.fileName = line.substr(quote + 1, close - quote - 1);
  std::string rest = line.substr(close + 1);
  const size_t open = rest.find('"');
  if (open != std::string::npos) {
    rest.erase(0, open + 1);
    const size_t end = rest.find('"');
    if (end != std::string::npos) {
      if (end > 0) {
        out.hasName = true;
        out.name = rest.substr(0, end) + '\0';
      }
      rest.erase(0, end + 1);
    }
  }
  out.priority = roundHalfEven(leadingNumber(rest));
  return out;
}
