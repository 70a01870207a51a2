#include "exchange/entry_recording.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>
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

std::vector<Result<Bytes, RecordingFault>> allEntryRecordings(const SoundArchive& archive, SoundForm soundForm,
                                                              int songTempo, unsigned workers) {
  const size_t count = static_cast<size_t>(lastRecordedIndex(archive)) + 1;
  // The longest first (songs before sounds), so that no worker is left with
  // a long song at the end while the others wait.
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&archive](size_t a, size_t b) {
    return archive.entries[a].data.size() > archive.entries[b].data.size();
  });
  std::vector<std::optional<Result<Bytes, RecordingFault>>> slots(count);
  std::atomic<size_t> next{0};
  std::exception_ptr fault;
  std::mutex faultLock;
  const auto work = [&] {
    try {
      for (size_t k; (k = next++) < count;) {
        const int i = static_cast<int>(order[k]);
        slots[order[k]].emplace(entryRecording(archive, i, soundForm, songTempo));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(faultLock);
      if (!fault) fault = std::current_exception();
      next = count;
    }
  };
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  workers = static_cast<unsigned>(std::min<size_t>(workers, count));
  {
    std::vector<std::jthread> threads;
    for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work);
    work();
  }
  if (fault) std::rethrow_exception(fault);
  std::vector<Result<Bytes, RecordingFault>> out;
  out.reserve(count);
  for (auto& slot : slots) out.push_back(std::move(*slot));
  return out;
}
