#include "audio/song_render.h"

#include <algorithm>

#include "music/imf_song.h"
#include "music/wolf_song_chunk.h"

namespace {

// As the engine's AdLib detection leaves the card before any music: every
// register 0, then waveform select enabled.
constexpr uint8_t kTestWaveSelect = 0x01;
constexpr uint8_t kWaveSelectOn = 0x20;

uint16_t recordDelay(const Bytes& records, size_t index) {
  return static_cast<uint16_t>(readImfRecord(records, index * kImfRecordBytes).delay);
}

}  // namespace

uint64_t tickStartSample(uint64_t tick, uint64_t ticksPerSecond) { return tick * kSampleRate / ticksPerSecond; }

uint64_t songTicks(const Bytes& records) {
  uint64_t ticks = 0;
  for (size_t i = 0; i < recordCount(records); ++i) ticks += recordDelay(records, i);
  return ticks;
}

std::optional<SongStream> startSongStream(const Bytes& songData, int ticksPerSecond) {
  if (ticksPerSecond <= 0) return std::nullopt;
  SongStream song;
  // A Wolfenstein 3-D stub (the tag of a song the file does not hold) plays nothing.
  const Bytes records = songRecordsOf(songData);
  song.records = records.substr(0, recordCount(records) * kImfRecordBytes);
  song.ticksPerSecond = static_cast<uint64_t>(ticksPerSecond);
  song.totalTicks = songTicks(song.records);
  song.totalSamples = tickStartSample(song.totalTicks, song.ticksPerSecond);
  song.chip = startOplChip();
  writeOpl(song.chip, kTestWaveSelect, kWaveSelectOn);
  return song;
}

std::optional<OplWrites> songWrites(const Bytes& songData, int ticksPerSecond) {
  if (ticksPerSecond <= 0) return std::nullopt;
  const Bytes records = songRecordsOf(songData);
  OplWrites out;
  out.perSecond = static_cast<uint64_t>(ticksPerSecond);
  out.writes.push_back({0, kTestWaveSelect, kWaveSelectOn});
  uint64_t tick = 0;
  for (size_t i = 0; i < recordCount(records); ++i) {
    const ImfRecord r = readImfRecord(records, i * kImfRecordBytes);
    out.writes.push_back({tick, r.registerNumber, r.value});
    tick += static_cast<uint16_t>(r.delay);
  }
  out.length = tick;
  return out;
}

bool songFinished(const SongStream& song) { return song.position >= song.totalSamples; }

size_t renderSongSamples(SongStream& song, std::span<int16_t> out) {
  const uint64_t left = song.totalSamples > song.position ? song.totalSamples - song.position : 0;
  const uint64_t end = song.position + std::min<uint64_t>(out.size(), left);
  const size_t records = recordCount(song.records);
  size_t done = 0;
  while (song.position < end) {
    // Every record due by now is written before the sample at which its tick starts.
    while (song.nextRecord < records && tickStartSample(song.nextRecordTick, song.ticksPerSecond) <= song.position) {
      const ImfRecord r = readImfRecord(song.records, song.nextRecord * kImfRecordBytes);
      writeOpl(song.chip, r.registerNumber, r.value);
      song.nextRecordTick += static_cast<uint16_t>(r.delay);
      ++song.nextRecord;
    }
    const uint64_t nextWrite =
        song.nextRecord < records ? tickStartSample(song.nextRecordTick, song.ticksPerSecond) : end;
    const size_t n = static_cast<size_t>(std::min(nextWrite, end) - song.position);
    renderOpl(song.chip, out.subspan(done, n));
    done += n;
    song.position += n;
  }
  return done;
}

SongSamples renderWholeSong(const Bytes& songData, int ticksPerSecond, uint64_t maxSamples) {
  std::optional<SongStream> song = startSongStream(songData, ticksPerSecond);
  if (!song) return {SongRenderFault::BadTempo, {}};
  if (song->totalSamples > maxSamples) return {SongRenderFault::TooLong, {}};
  SongSamples result;
  result.samples.resize(static_cast<size_t>(song->totalSamples));
  renderSongSamples(*song, result.samples);
  return result;
}
