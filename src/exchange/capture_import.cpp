#include "exchange/capture_import.h"

#include <array>
#include <cstdio>

namespace {

constexpr uint8_t kTestWaveSelect = 0x01;
constexpr uint8_t kGameWaveSelect = 0x20;
// Timer 1, timer 2 and their control: the games' AdLib detection, no sound.
constexpr uint8_t kFirstTimerRegister = 0x02;
constexpr uint8_t kTimerControl = 0x04;
constexpr uint8_t kFNumberLow = 0xA0;
constexpr uint8_t kBlockKeyOn = 0xB0;
constexpr uint8_t kKeyOn = 0x20;
constexpr int kVoices = 9;
constexpr int kMaxDelay = 32767;
constexpr uint64_t kNotesPerSecond = 140;

// The voice a key-on register belongs to, or -1.
int keyVoice(const OplWrite& w) {
  if (w.secondBank || w.reg < kBlockKeyOn || w.reg >= kBlockKeyOn + kVoices) return -1;
  return w.reg - kBlockKeyOn;
}

// Time `at` of units perSecond in units `rate`, rounded to the nearest.
uint64_t rescale(uint64_t at, uint64_t perSecond, uint64_t rate) {
  return perSecond == 0 ? 0 : (at * rate * 2 + perSecond) / (2 * perSecond);
}

int voicesKeyedOn(const OplWrites& capture) {
  std::array<bool, kVoices> used{};
  for (const OplWrite& w : capture.writes) {
    const int v = keyVoice(w);
    if (v >= 0 && (w.value & kKeyOn)) used[v] = true;
  }
  int n = 0;
  for (bool u : used) n += u ? 1 : 0;
  return n;
}

// How many records a write with this delay takes: the write, then extra
// records of register 0 so that none waits more than kMaxDelay.
uint64_t recordsFor(uint64_t delay) { return delay <= kMaxDelay ? 1 : 1 + (delay - 1) / kMaxDelay; }

void appendRecord(Bytes& out, uint8_t reg, uint8_t value, uint64_t delay) {
  const uint64_t first = std::min<uint64_t>(delay, kMaxDelay);
  appendImfRecord(out, {reg, value, static_cast<int16_t>(first)});
  for (delay -= first; delay > 0;) {
    const uint64_t d = std::min<uint64_t>(delay, kMaxDelay);
    appendImfRecord(out, {0, 0, static_cast<int16_t>(d)});
    delay -= d;
  }
}

}  // namespace

CaptureSong convertCaptureToSong(const OplWrites& capture, const CaptureImportOptions& options) {
  CaptureSong song;
  CaptureSummary& s = song.summary;
  s.voices = voicesKeyedOn(capture);
  const uint64_t rate = static_cast<uint64_t>(std::max(options.ticksPerSecond, 1));
  // The writes the song keeps, with their ticks from the first write on.
  struct Kept {
    uint64_t tick;
    uint8_t reg, value;
  };
  std::vector<Kept> kept;
  uint8_t waveSelect = kGameWaveSelect;
  uint64_t origin = 0;
  bool started = false;
  for (const OplWrite& w : capture.writes) {
    if (w.secondBank) {
      ++s.secondBank;
      continue;
    }
    if (w.reg >= kFirstTimerRegister && w.reg <= kTimerControl) continue;
    if (w.reg == kTestWaveSelect) {
      if (w.value == waveSelect) continue;
      waveSelect = w.value;
    }
    if (!started) origin = w.at;
    started = true;
    kept.push_back({rescale(w.at - origin, capture.perSecond, rate), w.reg, w.value});
  }
  const uint64_t endTick = rescale(std::max(capture.length, origin) - origin, capture.perSecond, rate);
  // Room for the key-offs of a song cut short.
  const size_t maxRecords = kMaxSongBytes / kImfRecordBytes - kVoices;
  std::array<uint8_t, kVoices> keyed{};
  for (size_t i = 0; i < kept.size(); ++i) {
    const uint64_t next = i + 1 < kept.size() ? kept[i + 1].tick : std::max(endTick, kept[i].tick);
    const uint64_t delay = next - kept[i].tick;
    if (song.songRecords.size() / kImfRecordBytes + recordsFor(delay) > maxRecords) {
      s.cutToFit = true;
      // The last record kept waits no longer; every voice still sounding is released.
      for (int v = 0; v < kVoices; ++v)
        if (keyed[v] & kKeyOn)
          appendImfRecord(song.songRecords,
                          {static_cast<uint8_t>(kBlockKeyOn + v), static_cast<uint8_t>(keyed[v] & ~kKeyOn), 0});
      s.seconds = static_cast<double>(kept[i].tick) / static_cast<double>(rate);
      return song;
    }
    appendRecord(song.songRecords, kept[i].reg, kept[i].value, delay);
    ++s.writes;
    if (kept[i].reg >= kBlockKeyOn && kept[i].reg < kBlockKeyOn + kVoices)
      keyed[kept[i].reg - kBlockKeyOn] = kept[i].value;
  }
  s.seconds = static_cast<double>(kept.empty() ? 0 : std::max(endTick, kept.back().tick)) / static_cast<double>(rate);
  return song;
}

Bytes capturedSongData(const CaptureSong& song, const CaptureImportOptions& options) {
  ImfSong imf;
  imf.songRecords = song.songRecords;
  if (options.bareSong) {
    imf.songType = SongType::Bare;
  } else {
    imf.songType = SongType::LengthWord;
    imf.songName = paddedTag(options.name, kSongNameBytes);
    imf.songComment = paddedTag("Converted from DOSBox capture", kSongCommentBytes);
  }
  return storedSongData(imf);
}

std::optional<CapturedSound> captureAsAdLibSound(const OplWrites& capture) {
  if (voicesKeyedOn(capture) != 1) return std::nullopt;
  int voice = -1;
  size_t firstKeyOn = 0;
  for (size_t i = 0; i < capture.writes.size() && voice < 0; ++i) {
    const int v = keyVoice(capture.writes[i]);
    if (v >= 0 && (capture.writes[i].value & kKeyOn)) {
      voice = v;
      firstKeyOn = i;
    }
  }
  const uint64_t start = capture.writes[firstKeyOn].at;
  uint64_t lastKeyOff = start;
  bool keyedAtEnd = false;
  for (const OplWrite& w : capture.writes) {
    if (keyVoice(w) != voice) continue;
    keyedAtEnd = (w.value & kKeyOn) != 0;
    if (!keyedAtEnd) lastKeyOff = std::max(lastKeyOff, w.at);
  }
  const uint64_t end = keyedAtEnd ? std::max(capture.length, start) : lastKeyOff;
  const double seconds =
      static_cast<double>(end - start) / static_cast<double>(std::max<uint64_t>(capture.perSecond, 1));
  if (seconds > kMaxCapturedSoundSeconds) return std::nullopt;

  // The chip's first bank as the writes leave it, up to a time.
  std::array<uint8_t, 256> regs{};
  size_t next = 0;
  const auto replayTo = [&](uint64_t at, bool through) {
    for (; next < capture.writes.size(); ++next) {
      const OplWrite& w = capture.writes[next];
      if (w.at > at || (!through && next > firstKeyOn)) break;
      if (!w.secondBank) regs[w.reg] = w.value;
    }
  };
  replayTo(start, false);
  const int mod = voice % 3 + 8 * (voice / 3), car = mod + 3;
  CapturedSound sound;
  for (int base : {0x20, 0x40, 0x60, 0x80, 0xE0}) {
    sound.instrument.push_back(static_cast<char>(regs[base + mod]));
    sound.instrument.push_back(static_cast<char>(regs[base + car]));
  }
  sound.instrument.push_back(static_cast<char>(regs[0xC0 + voice]));
  sound.instrument.append(5, '\0');
  sound.instrument.push_back(static_cast<char>((regs[kBlockKeyOn + voice] >> 2) & 7));

  // A note at the start of each step from the first key-on, up to the step
  // that holds the last key-off.
  const uint64_t steps =
      std::max<uint64_t>(1, rescale(end - start, capture.perSecond, kNotesPerSecond) + (keyedAtEnd ? 0 : 1));
  for (uint64_t k = 0; k < steps; ++k) {
    const uint64_t at = start + (capture.perSecond * k + kNotesPerSecond / 2) / kNotesPerSecond;
    replayTo(at, true);
    const bool on = (regs[kBlockKeyOn + voice] & kKeyOn) != 0;
    sound.data.push_back(static_cast<char>(on ? regs[kFNumberLow + voice] : 0));
  }
  sound.data.push_back('\0');
  sound.summary.voices = 1;
  sound.summary.seconds = static_cast<double>(steps) / kNotesPerSecond;
  for (const OplWrite& w : capture.writes) sound.summary.secondBank += w.secondBank ? 1 : 0;
  sound.summary.writes = capture.writes.size() - sound.summary.secondBank;
  return sound;
}

std::string captureSummaryText(const CaptureSummary& summary) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, " %.1f", summary.seconds);
  std::string text = "DRO:" + numberText(static_cast<long long>(summary.writes)) + " writes on" +
                     numberText(summary.voices) + (summary.voices == 1 ? " voice," : " voices,") + seconds + " seconds";
  if (summary.secondBank > 0)
    text += "," + numberText(static_cast<long long>(summary.secondBank)) + " to the second bank dropped";
  if (summary.cutToFit) text += ", cut short to fit the 64K of a song";
  return text + ".";
}
