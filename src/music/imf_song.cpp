#include "music/imf_song.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/numbers.h"

namespace {

// Typed numbers of the m:ss form go through single precision; a value too
// large for a float is held at the largest one so no sum can turn into NaN.
float toSingle(double v) {
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

// The text before and after the first ":" when the line is of the m:ss form
// (the ":" at the second character or later).
bool splitMinutes(const std::string& line, float& minutes, float& seconds) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  minutes = toSingle(leadingNumber(line.substr(0, colon)));
  seconds = toSingle(leadingNumber(line.substr(colon + 1)));
  return true;
}

}  // namespace

void appendImfRecord(Bytes& out, const ImfRecord& record) {
  appendU8(out, record.registerNumber);
  appendU8(out, record.value);
  appendU16(out, static_cast<uint16_t>(record.delay));
}

Bytes partialRecord(const Bytes& records) {
  return sliceFrom(records, static_cast<int64_t>(recordCount(records) * kImfRecordBytes));
}

Bytes paddedTag(const std::string& text, size_t size) { return (text + Bytes(size, '\0')).substr(0, size); }

Bytes songTagBytes(const SongTagBlock& tags) {
  Bytes out;
  appendU16(out, 1);
  out += paddedTag(tags.name, kSongNameBytes);
  appendU8(out, 0);
  out += paddedTag(tags.comment, kSongCommentBytes);
  appendU8(out, 0);
  out += "ZOPHIR";
  return out;
}

float songTotalTicks(const Bytes& records) {
  float total = 0;
  for (size_t i = 0; i < recordCount(records); ++i) total += readImfRecord(records, i * kImfRecordBytes).delay;
  return total;
}

long long wholeSeconds(float ticks, int ticksPerSecond) {
  if (ticksPerSecond <= 0) return 0;
  return static_cast<long long>(roundHalfEven(ticks)) / ticksPerSecond;
}

std::string tickText(float ticks) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7G", static_cast<double>(ticks));
  return ticks < 0 ? std::string(text) : " " + std::string(text);
}

double speedPercent(double typedSpeed) { return std::fmod(roundHalfEven(typedSpeed), 400.0); }

Bytes changeSongSpeed(const Bytes& records, double typedSpeed) {
  const double percent = speedPercent(typedSpeed);
  Bytes out;
  out.reserve(records.size());
  for (size_t i = 0; i < recordCount(records); ++i) {
    ImfRecord r = readImfRecord(records, i * kImfRecordBytes);
    // delay x percent is a whole number, so the division by 100 lands exactly
    // on a half where the true product has one, and the half goes to even.
    const double scaled = std::fmod(roundHalfEven(r.delay * percent / 100.0), 65536.0);
    r.delay = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(scaled) & 0xFFFF));
    appendImfRecord(out, r);
  }
  return out + partialRecord(records);
}

double cropStartTick(const std::string& line, int ticksPerSecond) {
  double ticks;
  float minutes, seconds;
  if (splitMinutes(line, minutes, seconds)) {
    const float sum = minutes * 60.0f + seconds;
    const float product = sum * static_cast<float>(ticksPerSecond);
    ticks = product;
  } else {
    const double v = leadingNumber(line);
    ticks = v >= 1000 ? v : v * ticksPerSecond;
  }
  return std::fabs(std::floor(ticks));
}

bool isCropBound(const std::string& line) {
  const auto part = [](const std::string& text) {
    const std::optional<double> v = decimalNumberOf(text);
    return v && *v >= 0 && text.find_first_of("+-") == std::string::npos;
  };
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return part(line);
  return part(line.substr(0, colon)) && part(line.substr(colon + 1));
}

double cropEndTick(const std::string& line, float totalTicks, int ticksPerSecond) {
  double ticks;
  float minutes, seconds;
  if (splitMinutes(line, minutes, seconds)) {
    const float sum = minutes * 60.0f + seconds;
    ticks = roundHalfEven(sum) * ticksPerSecond;
  } else {
    const double v = leadingNumber(line);
    ticks = roundHalfEven(v >= 1000 ? v : v * ticksPerSecond);
  }
  ticks = std::fabs(ticks);
  if (ticks > totalTicks || ticks == 0) ticks = roundHalfEven(totalTicks);
  return ticks;
}

Bytes cropSong(const Bytes& records, double startTick, double endTick, bool cut) {
  const size_t n = recordCount(records);
  std::vector<int64_t> runningTime(n);
  int64_t sum = 0;
  for (size_t k = 0; k < n; ++k) {
    sum += readImfRecord(records, k * kImfRecordBytes).delay;
    runningTime[k] = sum;
  }

  // Head: records 0..headEnd-1.
  size_t headEnd = 0;
  if (startTick != 0) {
    size_t k = 0;
    while (k < n && static_cast<double>(runningTime[k]) < startTick) ++k;
    if (k == n) return records;  // the start lies beyond the song: nothing to cut
    headEnd = k + 1;
  }

  // Tail: records tailStart..n-1, empty when the end reaches the song's end.
  size_t tailStart = n;
  for (size_t m = 0; m < n; ++m)
    if (static_cast<double>(runningTime[m]) > endTick) {
      tailStart = m == 0 ? 0 : m - 1;
      break;
    }
  // When both bounds fall within one long delay the tail would begin inside
  // the head; those records are kept once, not written twice.
  if (tailStart < headEnd) tailStart = headEnd;

  Bytes out = records.substr(0, headEnd * kImfRecordBytes);
  if (!cut)
    for (size_t k = headEnd; k < tailStart; ++k) {
      ImfRecord r = readImfRecord(records, k * kImfRecordBytes);
      if (r.registerNumber < kFirstNoteRegister || r.registerNumber > kLastNoteRegister) {
        r.delay = 0;
        appendImfRecord(out, r);
      }
    }
  out += records.substr(tailStart * kImfRecordBytes, (n - tailStart) * kImfRecordBytes);
  return out + partialRecord(records);
}

bool fitsLengthWord(const ImfSong& song) { return song.songRecords.size() <= kMaxLengthWord; }

namespace {

// A Bare song is told from one with a length word by its first two bytes
// being 0; records that lost their leading 00 00 00 00 record (to a crop or
// a type change) get it back, so the song reads as Bare again.
Bytes bareSongData(const Bytes& records) {
  if (records.size() >= 2 && records[0] == '\0' && records[1] == '\0') return records;
  return Bytes(kImfRecordBytes, '\0') + records;
}

}  // namespace

Bytes exportedSongData(const ImfSong& song) {
  if (song.songType == SongType::Bare) return bareSongData(song.songRecords);
  Bytes out;
  appendU16(out, static_cast<uint32_t>(song.songRecords.size()));
  out += song.songRecords;
  if (song.songType == SongType::LengthWord && song.songName.size() == kSongNameBytes)
    out += songTagBytes({song.songName, song.songComment});
  return out;
}

Bytes storedSongData(const ImfSong& song) {
  if (song.songType == SongType::Bare) return bareSongData(song.songRecords);
  Bytes out;
  appendU16(out, static_cast<uint32_t>(song.songRecords.size()));
  out += song.songRecords;
  if (!song.songName.empty() && !song.songComment.empty()) out += songTagBytes({song.songName, song.songComment});
  return out;
}

namespace {

constexpr char kFooterMark = 0x1A;

// The bytes after the counted records of data with a length word; nothing
// for data without one or with fewer bytes than its length word counts.
std::optional<size_t> recordsEnd(const Bytes& data) {
  if (data.size() < 2 || (data[0] == 0 && data[1] == 0)) return std::nullopt;
  const size_t end = 2 + static_cast<size_t>(readU16(data, 0));
  if (end > data.size()) return std::nullopt;
  return end;
}

Bytes exportTag(const std::string& name) {
  return std::string(1, kFooterMark) + name.substr(0, name.find('\0')) + std::string(2, '\0') + kExportTagRemark +
         std::string(1, '\0');
}

}  // namespace

Bytes playableSongFile(const Bytes& data, const std::string& name) {
  const std::optional<size_t> end = recordsEnd(data);
  if (!end || *end != data.size()) return data;
  return data + exportTag(name);
}

Bytes songWithoutExportTag(const Bytes& file) {
  const std::optional<size_t> end = recordsEnd(file);
  if (!end || *end == file.size() || file[*end] != kFooterMark) return file;
  const Bytes tail = file.substr(*end);
  const size_t nameEnd = tail.find('\0');
  if (nameEnd == Bytes::npos || tail != exportTag(tail.substr(1, nameEnd - 1))) return file;
  return file.substr(0, *end);
}
