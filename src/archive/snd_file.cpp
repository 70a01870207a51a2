// The Keen 1-3 SND file: a 16-byte header, one 16-byte record per sound and
// a data area of 16-bit tone words, each sound ending with FF FF.
#include <algorithm>
#include <cmath>
#include <utility>

#include "archive/audio_formats.h"
#include "platform/numbers.h"

namespace {

// The bytes of a sound from `p` up to and including its FF FF end marker (or
// to the end of the file when it has none); empty when p lies outside the file.
Bytes soundAt(const Bytes& file, size_t p) {
  if (p >= file.size()) return {};
  size_t end = file.size();
  for (size_t k = p; k + 1 < file.size(); ++k)
    if (static_cast<uint8_t>(file[k]) == 0xFF && static_cast<uint8_t>(file[k + 1]) == 0xFF) {
      end = k + 2;
      break;
    }
  return file.substr(p, end - p);
}

}  // namespace

int parseSndFile(const Bytes& file, SoundArchive& a) {
  int count = readS16(file, 6);
  if (count == 0) count = 63;
  if (count < 0 || count > kMaxEntries) return count;
  a.entryCount = static_cast<int16_t>(count);
  a.pcCount = count;
  a.songCount = 0;
  a.firstSong = kNoSongs;
  int64_t soundsEnd = std::min<int64_t>(16 + 16 * static_cast<int64_t>(count), static_cast<int64_t>(file.size()));
  for (int i = 0; i < count; ++i) {
    const int64_t rec = 16 + 16 * static_cast<int64_t>(i);
    SoundEntry& e = a.entries[i];
    e = SoundEntry{};
    // The offset is read unsigned, so files up to 64 KiB load whole.
    const size_t p = readU16(file, rec);
    const Bytes bytes = soundAt(file, p);
    if (!bytes.empty()) soundsEnd = std::max<int64_t>(soundsEnd, static_cast<int64_t>(p + bytes.size()));
    const uint8_t flag = byteAt(file, rec + 3);
    if (flag >= 2) {
      e.data = bytes;
    } else {
      e.placeholderBytes = bytes;
      e.placeholderFlag = flag;
    }
    e.name = sliceBytes(file, rec + 4, 12);
    e.priority = byteAt(file, rec + 2);
  }
  a.sndLayout.read = true;
  a.sndLayout.header = sliceBytes(file, 0, 16);
  a.sndLayout.lengthAfterEnd = static_cast<int64_t>(readU16(file, 4)) - soundsEnd;
  a.sndLayout.tail = sliceFrom(file, soundsEnd);
  return count;
}

LayoutFit checkSndFit(const Bytes& file) {
  LayoutFit fit;
  int count = readS16(file, 6);
  if (count == 0) count = 63;
  if (count < 0 || count > kMaxEntries) return fit;
  const size_t dataStart = 16 + 16 * static_cast<size_t>(count);
  for (int i = 0; i < count; ++i) {
    const int64_t rec = 16 + 16 * static_cast<int64_t>(i);
    if (byteAt(file, rec + 3) < 2) continue;
    ++fit.checked;
    const size_t p = readU16(file, rec);
    if (p < dataStart || p >= file.size()) ++fit.misfits;
  }
  return fit;
}

int64_t sndSoundsEnd(const Bytes& file) {
  int count = readS16(file, 6);
  if (count == 0) count = 63;
  if (count < 0 || count > kMaxEntries) return 0;
  int64_t end = 0;
  for (int i = 0; i < count; ++i) {
    const int64_t rec = 16 + 16 * static_cast<int64_t>(i);
    if (byteAt(file, rec + 3) < 2) continue;
    const size_t p = readU16(file, rec);
    for (size_t k = p; k + 1 < file.size(); ++k)
      if (static_cast<uint8_t>(file[k]) == 0xFF && static_cast<uint8_t>(file[k + 1]) == 0xFF) {
        end = std::max<int64_t>(end, static_cast<int64_t>(k) + 2);
        break;
      }
  }
  return end;
}

Result<FoundInExecutable, ErrorCode> locateSndData(const Bytes& executable) {
  size_t at = executable.find(Bytes("SND\0", 4));
  if (at == Bytes::npos) at = executable.find(Bytes("SPK\0", 4));
  if (at == Bytes::npos) return failure(ErrorCode::NoSoundData);
  const int16_t length = readS16(executable, static_cast<int64_t>(at) + 4);
  const Bytes rest = sliceFrom(executable, static_cast<int64_t>(at));
  FoundInExecutable found;
  found.position = static_cast<int64_t>(at);
  // The length field of some games is smaller than the end of their last
  // sound: the cut reaches at least that end, so no sound loses its tail.
  found.bytes = length < 0 ? rest : sliceBytes(rest, 0, std::max<int64_t>(length, sndSoundsEnd(rest)));
  return found;
}

Result<Bytes, ErrorCode> cutSndData(const Bytes& executable) {
  Result<FoundInExecutable, ErrorCode> found = locateSndData(executable);
  if (!found) return failure(found.error());
  return std::move(found).value().bytes;
}

Bytes pcWordsToBytes(const Bytes& words) {
  Bytes out;
  for (size_t off = 0; off + 3 <= words.size(); off += 2) {
    float v = static_cast<float>(readS16(words, static_cast<int64_t>(off))) * 0.0134f;
    if (v > 255.0f) v = 255.0f;
    if (v < 0.0f) v = 0.0f;
    out.push_back(static_cast<char>(static_cast<int>(roundHalfEven(v))));
  }
  out.push_back('\0');
  return out;
}

Bytes pcBytesToWords(const Bytes& bytes) {
  Bytes out;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    // The constant is single precision; the product is not rounded to single
    // precision (byte 250 gives 18657.4993, not the single 18657.5).
    const double w = static_cast<double>(static_cast<uint8_t>(bytes[i])) * static_cast<double>(74.63f);
    appendU16(out, static_cast<uint32_t>(roundHalfEven(w)));
  }
  appendU16(out, 0xFFFF);
  return out;
}
