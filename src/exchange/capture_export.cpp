#include "exchange/capture_export.h"

#include "audio/song_render.h"
#include "audio/sound_render.h"
#include "exchange/dro_file.h"
#include "exchange/entry_recording.h"
#include "exchange/vgm_file.h"
#include "music/imf_song.h"
#include "music/wolf_song_chunk.h"

std::optional<OplWrites> entryWrites(const SoundArchive& archive, int index, SoundForm soundForm, int songTempo) {
  const std::optional<EntryToRender> entry = entryToRender(archive, index, soundForm, songTempo);
  if (!entry) return std::nullopt;
  if (entry->kind == RenderKind::Song) return songWrites(entry->data, entry->songTempo);
  if (entry->kind != RenderKind::AdLib) return std::nullopt;
  AdLibSound sound;
  sound.instrument = entry->instrument.substr(0, 16);
  sound.octave = static_cast<uint8_t>(byteAt(entry->instrument, 16));
  // Every byte but the closing one is a note.
  sound.notes = entry->data.substr(0, entry->data.size() - 1);
  return adLibSoundWrites(sound);
}

Result<Bytes, std::string> captureFile(const OplWrites& writes, CaptureFormat format, const std::string& track,
                                       const std::string& game) {
  if (format == CaptureFormat::Vgm) {
    if (writes.perSecond == 0 || writes.length > UINT32_MAX / kVgmSampleRate * writes.perSecond)
      return failure(std::string("The sound lasts longer than a VGM file can count (27 hours)."));
    VgmTags tags;
    tags.track = track;
    tags.game = game;
    return writeVgmFile(writes, tags);
  }
  Result<Bytes, DroFault> dro = writeDroFile(writes);
  if (!dro) return failure(dro.error().text);
  return std::move(dro).value();
}

std::string songTrackName(const Bytes& songData, const std::string& fallback) {
  Bytes name;
  if (const std::optional<WolfSongChunk> chunk = parseWolfSongChunk(songData))
    name = chunk->fields.name;
  else
    name = parseSong(songData).songName;
  name = name.substr(0, name.find('\0'));
  return name.empty() ? fallback : name;
}

std::string captureExtension(CaptureFormat format) { return format == CaptureFormat::Vgm ? ".VGM" : ".DRO"; }
