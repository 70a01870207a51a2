// Sound files with songs for the tests of playing and rendering: a Keen 4
// style archive and a Wolfenstein 3-D style one holding the demo's sounds and
// a song of the test's own, and the samples of a 16-bit WAV.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures_audiot.h"
#include "platform/bytes.h"
#include "support/program_run.h"

// A song on channel 0: the instrument set-up, then `notes` key-on and key-off
// writes `delay` ticks apart, then a closing key-off with no delay.
inline Bytes noteRecords(int notes, int delay) {
  Bytes r;
  auto add = [&](int reg, int value, int ticks) {
    appendU8(r, static_cast<uint32_t>(reg));
    appendU8(r, static_cast<uint32_t>(value));
    appendU16(r, static_cast<uint32_t>(ticks));
  };
  for (const auto& [reg, value] : {std::pair{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00}, {0x60, 0xF0},
                                   {0x63, 0xF0}, {0x80, 0x0F}, {0x83, 0x0F}, {0xA0, 200}})
    add(reg, value, 0);
  for (int i = 0; i < notes; ++i) add(0xB0, i % 2 == 0 ? 0x34 : 0x14, delay);
  add(0xB0, 0x14, 0);
  return r;
}

// The demo's chunks with the last song replaced by one of the given records:
// 6 PC speaker sounds (rows 0-5), 6 AdLib sounds (6-11), 6 empty chunks and
// the songs at rows 18 and 19 (the test's song).
inline std::vector<Bytes> chunksWithSong(const Bytes& songRecords) {
  std::vector<Bytes> chunks = keen4DemoChunks();
  chunks.back() = imfSongChunk(songRecords, "TEST SONG", "A song of the test.");
  return chunks;
}

enum class SongGame { Keen4, Wolfenstein };

// AUDIO.CK4 with AUDIOHED.CK4 and AUDIODCT.CK4, or AUDIOT.WL6 with
// AUDIOHED.WL6 marked as Wolfenstein 3-D's by the program's own trailer and
// a stand-in WOLF3D.EXE without a dictionary (so the chunks are read
// uncompressed, as the game keeps them); returns the name to open.
inline std::string writeSongArchive(const ScratchFolder& dir, SongGame game, const std::vector<Bytes>& chunks) {
  if (game == SongGame::Keen4) {
    const AudiotFiles f = buildCompressedAudio(chunks);
    dir.write("AUDIO.CK4", f.data);
    dir.write("AUDIOHED.CK4", f.header);
    dir.write("AUDIODCT.CK4", f.dictionary);
    return "AUDIO.CK4";
  }
  const AudiotFiles f = buildPlainAudio(chunks);
  // Row 43 of the game table (Wolfenstein 3-D), uncompressed layout.
  dir.write("AUDIOT.WL6", f.data + Bytes{char(43), char(2)} + "MoZa");
  dir.write("AUDIOHED.WL6", f.header);
  dir.write("WOLF3D.EXE", "MZ" + Bytes(200, 'x'));
  return "AUDIOT.WL6";
}

// The samples of a 16-bit mono WAV with the 44-byte header.
inline std::vector<int16_t> wavSamples(const Bytes& wave) {
  std::vector<int16_t> s;
  for (size_t off = 44; off + 1 < wave.size(); off += 2) s.push_back(readS16(wave, static_cast<int64_t>(off)));
  return s;
}
