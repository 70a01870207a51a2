#include "audio/song_render.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "audio/signal_measures.h"
#include "music/song_bytes.h"
#include "support/program_run.h"

namespace {

ImfRecord rec(int reg, int value, int delay = 0) {
  return {static_cast<uint8_t>(reg), static_cast<uint8_t>(value), static_cast<int16_t>(static_cast<uint16_t>(delay))};
}

// The modulator of channel ch; its carrier is 3 further on.
int modulatorOf(int ch) { return (ch / 3) * 8 + ch % 3; }

// A sustained sine voice on channel ch (modulator muted unless given a level).
std::vector<ImfRecord> voice(int ch, int modulatorLevel = 0x3F, int carrierWave = 0) {
  const int m = modulatorOf(ch);
  return {rec(0x20 + m, 0x21), rec(0x23 + m, 0x21), rec(0x40 + m, modulatorLevel), rec(0x43 + m, 0x00),
          rec(0x60 + m, 0xF0), rec(0x63 + m, 0xF0),  rec(0x80 + m, 0x0F),           rec(0x83 + m, 0x0F),
          rec(0xE3 + m, carrierWave), rec(0xC0 + ch, 0)};
}

std::vector<ImfRecord> keyOn(int ch, int fNumber, int block, int delay) {
  return {rec(0xA0 + ch, fNumber), rec(0xB0 + ch, 0x20 | (block << 2), delay)};
}

std::vector<ImfRecord> joined(std::initializer_list<std::vector<ImfRecord>> parts) {
  std::vector<ImfRecord> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Type-1 song data: the length word, then the records.
Bytes songOf(std::initializer_list<std::vector<ImfRecord>> parts) { return withLengthWord(recordsOf(joined(parts))); }

std::vector<int16_t> wholeSong(const Bytes& data, int tempo) {
  SongSamples r = renderWholeSong(data, tempo);
  EXPECT_EQ(r.fault, SongRenderFault::None);
  return r.samples;
}

// Nine voices with notes changing at uneven times, for about `ticks` ticks.
Bytes busySong(unsigned seed, int ticks) {
  std::mt19937 rng(seed);
  std::vector<ImfRecord> all;
  for (int ch = 0; ch < 9; ++ch) {
    const auto v = voice(ch, static_cast<int>(0x08 + rng() % 0x30), static_cast<int>(rng() % 4));
    all.insert(all.end(), v.begin(), v.end());
  }
  all.push_back(rec(0x01, 0x20));
  for (int t = 0; t < ticks;) {
    const int ch = static_cast<int>(rng() % 9), delay = static_cast<int>(rng() % 40);
    all.push_back(rec(0xA0 + ch, static_cast<int>(rng() % 256)));
    all.push_back(rec(0xB0 + ch, static_cast<int>((rng() % 2 ? 0x20 : 0) | (rng() % 8) << 2 | rng() % 4), delay));
    t += delay;
  }
  return withLengthWord(recordsOf(all));
}

TEST(SongRender, LastsItsTicksAtTheGamesTempo) {
  // 1234 ticks: 2.2036 s at 560, 1.7629 s at 700, 4.4071 s at 280.
  const Bytes records = recordsOf(joined({voice(0), keyOn(0, 200, 5, 34), {rec(0xB0, 0, 1000), rec(0, 0, 200)}}));
  const struct {
    int tempo;
    size_t samples;
  } cases[] = {{kKeenSongTempo, 97177}, {kWolfensteinSongTempo, 77742}, {kDukeNukem2SongTempo, 194355}};
  for (const auto& c : cases) {
    const std::vector<int16_t> s = wholeSong(withLengthWord(records), c.tempo);
    EXPECT_EQ(s.size(), c.samples) << c.tempo;
    EXPECT_GT(rmsLevel(s, 100, 34 * 44100 / c.tempo), 1000.0) << c.tempo;
    std::optional<SongStream> stream = startSongStream(withLengthWord(records), c.tempo);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->totalTicks, 1234u);
    EXPECT_EQ(stream->totalSamples, c.samples);
  }
  // Delays are unsigned: FFFF is 65535 ticks, not -1, and a note held for
  // 8000 ticks (hex; one sample each at this tempo) sounds all that time.
  EXPECT_EQ(songTicks(recordsOf({rec(0, 0, 0xFFFF), rec(0, 0, 0x8000)})), 65535u + 32768u);
  const std::vector<int16_t> held = wholeSong(songOf({voice(0), keyOn(0, 200, 5, 0x8000), {rec(0xB0, 0, 4410)}}), 44100);
  ASSERT_EQ(held.size(), 0x8000u + 4410u);
  EXPECT_GT(rmsLevel(held, 0x8000 - 4410, 0x8000), 1000.0);
  EXPECT_LT(rmsLevel(held, 0x8000 + 2205, held.size()), 20.0);
}

TEST(SongRender, TypeZeroAndTypeOneDataSoundAlike) {
  // The same records without a length word, with one, and with one and tags.
  const Bytes records = recordsOf(joined({{rec(0, 0, 0)}, voice(3), keyOn(3, 150, 4, 300), {rec(0xB3, 0, 60)}}));
  const std::vector<int16_t> typeZero = wholeSong(records, kKeenSongTempo);
  ASSERT_EQ(typeZero.size(), 360u * 44100 / 560);
  EXPECT_GT(rmsLevel(typeZero, 1000, 20000), 1000.0);
  EXPECT_EQ(wholeSong(withLengthWord(records), kKeenSongTempo), typeZero);
  EXPECT_EQ(wholeSong(withLengthWord(records) + songTagBytes({"Theme", "By me"}), kKeenSongTempo), typeZero);
  // Bytes after the counted records that are no tag block are not played.
  EXPECT_EQ(wholeSong(withLengthWord(records) + recordsOf({rec(0xB3, 0x31, 500)}), kKeenSongTempo), typeZero);
}

TEST(SongRender, WolfensteinChunksPlayTheirRecordsAndStubsNothing) {
  const Bytes records = recordsOf(joined({{rec(0, 0, 0)}, voice(1), keyOn(1, 180, 4, 300), {rec(0xB1, 0, 50)}}));
  // The game's tag: the value, the name and "IMF", the source path, filler.
  auto tag = [](int value, const Bytes& name) {
    Bytes t;
    appendU16(t, static_cast<uint32_t>(value));
    t += name + Bytes("\0IMF\0\x07\x01\\sound\\", 13) + name + Bytes(".IMF\0", 5);
    t.resize(kSongTagBytes, '\x5A');
    return t;
  };
  EXPECT_EQ(wholeSong(withLengthWord(records) + tag(1, "WONDERIN"), kWolfensteinSongTempo),
            wholeSong(records, kWolfensteinSongTempo));
  // A stub read as type-0 records would be 22 records of its name and path.
  for (const Bytes& stub : {tag(0, "PACMAN"), withLengthWord({}) + tag(0, "PACMAN")}) {
    std::optional<SongStream> stream = startSongStream(stub, kWolfensteinSongTempo);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->totalSamples, 0u);
    EXPECT_TRUE(wholeSong(stub, kWolfensteinSongTempo).empty());
  }
}

TEST(SongRender, EveryTickStartsAtItsExactSample) {
  // A note keyed on after a long rest sounds from the sample where its tick
  // begins, floor(tick x 44100 / tempo): adding up a rounded tick length
  // would be thousands of samples off by then.
  const struct {
    int tempo;
    int restTicks;
    size_t start;
  } cases[] = {{kKeenSongTempo, 9999, 787421}, {kDukeNukem2SongTempo, 4999, 787342}, {kWolfensteinSongTempo, 9999, 629937}};
  for (const auto& c : cases) {
    const Bytes song = songOf({voice(0), {rec(0, 0, c.restTicks)}, keyOn(0, 200, 5, 20)});
    const std::vector<int16_t> s = wholeSong(song, c.tempo);
    ASSERT_GT(s.size(), c.start + 100);
    const size_t first = static_cast<size_t>(std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; }) - s.begin());
    EXPECT_GE(first, c.start) << c.tempo;
    // The chip takes a few of its own cycles for the two writes.
    EXPECT_LE(first, c.start + 6) << c.tempo;
  }
}

TEST(SongStream, ChunksOfAnySizeGiveTheWholeSong) {
  const Bytes song = busySong(7, 1700);  // about 3 s at 560
  const std::vector<int16_t> whole = wholeSong(song, kKeenSongTempo);
  ASSERT_GT(whole.size(), 44100u * 3);
  EXPECT_GT(rmsLevel(whole, 0, whole.size()), 1000.0);
  for (unsigned seed : {1u, 2u, 3u}) {
    std::optional<SongStream> stream = startSongStream(song, kKeenSongTempo);
    ASSERT_TRUE(stream);
    std::mt19937 rng(seed);
    std::vector<int16_t> streamed;
    std::vector<int16_t> chunk;
    while (!songFinished(*stream)) {
      chunk.assign(rng() % 3000, 0);  // 0 too
      const size_t n = renderSongSamples(*stream, chunk);
      ASSERT_LE(n, chunk.size());
      streamed.insert(streamed.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
    EXPECT_EQ(streamed, whole) << seed;
    chunk.assign(100, 1);
    EXPECT_EQ(renderSongSamples(*stream, chunk), 0u);
  }
}

TEST(SongRender, WaveformSelectWorksAsOnTheOpl2) {
  // Register 01 bit 5 off: every operator plays a sine, whatever E0..F5 say;
  // turned on, the waveforms written before come into play.
  const auto song = [](int waveSelectFirst, int carrierWave, std::vector<ImfRecord> later) {
    return songOf({{rec(0x01, waveSelectFirst)}, voice(0, 0x3F, carrierWave), keyOn(0, 200, 5, 200), later});
  };
  const std::vector<int16_t> sine = wholeSong(song(0x00, 0, {}), kKeenSongTempo);
  EXPECT_EQ(wholeSong(song(0x00, 1, {}), kKeenSongTempo), sine);
  EXPECT_LT(*std::min_element(sine.begin(), sine.end()), -3000);

  const std::vector<int16_t> halfSine = wholeSong(song(0x20, 1, {}), kKeenSongTempo);
  EXPECT_GT(*std::min_element(halfSine.begin() + 50, halfSine.end()), -100);

  const std::vector<int16_t> turnedOn = wholeSong(song(0x00, 1, {rec(0x01, 0x20, 200)}), kKeenSongTempo);
  const size_t at = 200 * 44100 / 560;
  ASSERT_EQ(turnedOn.size(), 2 * at);
  EXPECT_LT(*std::min_element(turnedOn.begin(), turnedOn.begin() + at), -3000);
  EXPECT_GT(*std::min_element(turnedOn.begin() + at + 50, turnedOn.end()), -100);
}

TEST(SongRender, HostileRecordsNeitherCrashNorHang) {
  // Every register of the first bank, with extreme values.
  std::vector<ImfRecord> all;
  for (int reg = 0; reg < 256; ++reg)
    for (int value : {0xFF, 0x00, 0x5A}) all.push_back(rec(reg, value, 1));
  EXPECT_EQ(wholeSong(withLengthWord(recordsOf(all)), kKeenSongTempo).size(), 768u * 44100 / 560);

  // The longest delays everywhere: 16361 x 65535 ticks, nearly 22 days at
  // 560. The whole render refuses without making room for it; the stream
  // plays its start.
  const Bytes endless = withLengthWord(recordsOf(std::vector<ImfRecord>(16361, rec(0xB0, 0x31, 0xFFFF))));
  const SongSamples refused = renderWholeSong(endless, kKeenSongTempo);
  EXPECT_EQ(refused.fault, SongRenderFault::TooLong);
  EXPECT_TRUE(refused.samples.empty());
  std::optional<SongStream> stream = startSongStream(endless, kKeenSongTempo);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->totalSamples, 16361ull * 65535 * 44100 / 560);
  std::vector<int16_t> chunk(4410);
  EXPECT_EQ(renderSongSamples(*stream, chunk), chunk.size());
  EXPECT_FALSE(songFinished(*stream));

  // The limit of the whole render is inclusive.
  const Bytes tenTicks = recordsOf({rec(0, 0, 10)});
  EXPECT_EQ(renderWholeSong(tenTicks, kKeenSongTempo, 787).fault, SongRenderFault::None);
  EXPECT_EQ(renderWholeSong(tenTicks, kKeenSongTempo, 786).fault, SongRenderFault::TooLong);

  // Tempos that are no tempo, and one far beyond any game's.
  for (int tempo : {0, -560, INT_MIN}) {
    EXPECT_FALSE(startSongStream(tenTicks, tempo));
    EXPECT_EQ(renderWholeSong(tenTicks, tempo).fault, SongRenderFault::BadTempo);
  }
  EXPECT_EQ(wholeSong(tenTicks, INT_MAX).size(), 0u);

  // Damaged data: nothing, a stray byte, a partial record after 00 00, a
  // length word beyond the end (its one whole record plays).
  const struct {
    Bytes data;
    size_t samples;
  } damaged[] = {{Bytes(), 0},
                 {bytesOf({0x05}), 0},
                 {bytesOf({0, 0, 1}), 0},
                 {bytesOf({0xFF, 0xFF, 0xB0, 0x31, 28, 0, 9}), 28 * 44100 / 560}};
  for (const auto& d : damaged) EXPECT_EQ(wholeSong(d.data, kKeenSongTempo).size(), d.samples);
}

}  // namespace
