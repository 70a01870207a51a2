// The renderers on any data: the first byte chooses a song tempo (the games'
// three or one from the byte itself) or the sound effects, the rest is the
// song or sound. Songs are played for their first fifth of a second in
// pieces whose sizes come from the data, and rendered whole under a small limit.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/song_render.h"
#include "audio/sound_render.h"

namespace {

constexpr size_t kPlayedSamples = kSampleRate / 5;

void playSong(const Bytes& data, int tempo) {
  std::optional<SongStream> song = startSongStream(data, tempo);
  if (!song) return;
  std::vector<int16_t> piece;
  size_t played = 0;
  for (size_t i = 0; played < kPlayedSamples && !songFinished(*song); ++i) {
    piece.resize(1 + byteAt(data, static_cast<int64_t>(i)) * 8);
    played += renderSongSamples(*song, piece);
  }
  renderWholeSong(data, tempo, kPlayedSamples);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes in(reinterpret_cast<const char*>(data), size);
  const uint8_t mode = byteAt(in, 0);
  const Bytes rest = sliceFrom(in, 1);
  switch (mode % 5) {
    case 0: playSong(rest, kKeenSongTempo); break;
    case 1: playSong(rest, kWolfensteinSongTempo); break;
    case 2: playSong(rest, kDukeNukem2SongTempo); break;
    case 3: playSong(rest, static_cast<int>(mode) * 97 - 5000); break;
    default: {
      // Short effects only: a step lasts 315 samples.
      const Bytes sound = rest.substr(0, 64);
      renderPcSpeakerBytes(sound);
      renderPcSpeakerWords(pcToneWords(sound));
      renderAdLibSound({sound.substr(0, 16), byteAt(sound, 16), sliceFrom(sound, 17)});
      renderAdLibSound({sound.substr(0, 16), byteAt(sound, 16), sliceFrom(sound, 17)}, AdLibNoteTiming::Doubled);
    }
  }
  return 0;
}
