#include "exchange/entry_recording.h"

#include <algorithm>
#include <cstdio>

#include "audio/sample_rate.h"
#include "audio/wav_file.h"
#include "exchange/exchange_formats.h"

std::optional<EntryToRender> entryToRender(const SoundArchive& archive, int index, SoundForm soundForm,
                                           int songTempo) {
  if (index < 0 || index > kMaxEntries) return std::nullopt;
  const SoundEntry& e = archive.entries[static_cast<size_t>(index)];
  if (e.data.empty()) return std::nullopt;
  EntryToRender entry;
  entry.data = e.data;
  entry.songTempo = songTempo;
  switch (exportKindOf(archive, index, soundForm)) {
    case SoundKind::PcSpeaker:
      entry.kind = soundForm == SoundForm::Word ? RenderKind::PcSpeakerWords : RenderKind::PcSpeakerBytes;
      return entry;
    case SoundKind::AdLib:
      entry.kind = RenderKind::AdLib;
      entry.instrument = e.instrument;
      return entry;
    case SoundKind::ImfSong: entry.kind = RenderKind::Song; return entry;
    case SoundKind::Reserved: break;
  }
  return std::nullopt;
}

Result<Bytes, RecordingFault> entryRecording(const SoundArchive& archive, int index, SoundForm soundForm,
                                             int songTempo) {
  const std::optional<EntryToRender> entry = entryToRender(archive, index, soundForm, songTempo);
  if (!entry) return failure(RecordingFault::NothingToRender);
  const SongSamples rendered = renderEntry(*entry);
  if (rendered.fault == SongRenderFault::TooLong) return failure(RecordingFault::TooLong);
  if (rendered.fault != SongRenderFault::None) return failure(RecordingFault::NothingToRender);
  return writeWavFile(rendered.samples, kSampleRate);
}

int lastRecordedIndex(const SoundArchive& archive) { return std::min<int>(archive.entryCount, kMaxEntries); }

std::string recordingBaseName(int index) {
  char base[16];
  std::snprintf(base, sizeof base, "REC%03d", index);
  return base;
}
