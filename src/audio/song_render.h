// IMF songs rendered through the emulated OPL2 to 16-bit mono samples at
// kSampleRate: a stream that gives the next samples on request, so a player
// can stop at any moment, and the whole song at once for files.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "audio/opl_chip.h"
#include "audio/opl_writes.h"
#include "platform/bytes.h"

// The tempos the games play their songs at, in ticks per second.
constexpr int kKeenSongTempo = 560;
constexpr int kWolfensteinSongTempo = 700;
constexpr int kDukeNukem2SongTempo = 280;
// The longest song renderWholeSong makes by default: 20 minutes.
constexpr uint64_t kMaxWholeSongSamples = 20ull * 60 * kSampleRate;

// A song being played. Record i is written at the start of tick T(i), the
// sum of the delays before it (each read as an unsigned 16-bit count, as the
// games do); tick k starts at sample floor(k x kSampleRate / tempo), and the
// song lasts for the sum of all delays.
struct SongStream {
  Bytes records;  // whole records only
  uint64_t ticksPerSecond = 1;
  size_t nextRecord = 0;
  uint64_t nextRecordTick = 0;  // T(nextRecord)
  uint64_t totalTicks = 0;
  uint64_t totalSamples = 0;
  uint64_t position = 0;  // samples rendered so far
  OplChip chip;
};

// The stream at the start of song data as the archive holds it (type 0 or
// type 1, as parseSong splits it, or a Wolfenstein 3-D chunk, whose stubs
// hold no records); none for a tempo that is not positive.
std::optional<SongStream> startSongStream(const Bytes& songData, int ticksPerSecond);
// Renders the next samples into `out`: all of it, or fewer when the song
// ends first. Returns how many were written.
size_t renderSongSamples(SongStream& song, std::span<int16_t> out);
bool songFinished(const SongStream& song);

// The register writes of a song as the game makes them, in ticks at
// ticksPerSecond: waveform select on (as the engine leaves the card before
// any music) at tick 0, then every record at the start of its tick; the song
// ends after the sum of all delays. None for a tempo that is not positive.
std::optional<OplWrites> songWrites(const Bytes& songData, int ticksPerSecond);
// The sample at which tick `tick` begins.
uint64_t tickStartSample(uint64_t tick, uint64_t ticksPerSecond);
// The sum of the delays of whole records, each unsigned.
uint64_t songTicks(const Bytes& records);

enum class SongRenderFault { None, BadTempo, TooLong };
struct SongSamples {
  SongRenderFault fault = SongRenderFault::None;
  std::vector<int16_t> samples;  // empty unless fault is None
};
// The whole song, the same samples the stream gives; TooLong (and no
// samples) when it would last more than maxSamples.
SongSamples renderWholeSong(const Bytes& songData, int ticksPerSecond, uint64_t maxSamples = kMaxWholeSongSamples);
