#include "audio/entry_render.h"

#include "audio/sound_render.h"

namespace {

// Every byte of the data but the closing one.
Bytes stepBytes(const Bytes& data) { return data.empty() ? Bytes() : data.substr(0, data.size() - 1); }

}  // namespace

SongSamples renderEntry(const EntryToRender& entry, uint64_t maxSamples) {
  SongSamples out;
  switch (entry.kind) {
    case RenderKind::PcSpeakerBytes: out.samples = renderPcSpeakerBytes(stepBytes(entry.data)); break;
    case RenderKind::PcSpeakerWords: out.samples = renderPcSpeakerWords(pcToneWords(entry.data)); break;
    case RenderKind::AdLib: {
      AdLibSound sound;
      sound.instrument = entry.instrument.substr(0, 16);
      sound.octave = entry.instrument.size() > 16 ? static_cast<uint8_t>(entry.instrument[16]) : 0;
      sound.notes = stepBytes(entry.data);
      out.samples = renderAdLibSound(sound);
      break;
    }
    case RenderKind::Song:
      if (entry.data.empty()) break;
      return renderWholeSong(entry.data, entry.songTempo, maxSamples);
  }
  if (out.samples.size() > maxSamples) return {SongRenderFault::TooLong, {}};
  return out;
}
