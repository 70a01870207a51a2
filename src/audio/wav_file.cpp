#include "audio/wav_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A byte string seen as a file by libsndfile's virtual I/O: reads come from
// `in`, writes go to `out` (one of them is null).
struct MemoryFile {
  const Bytes* in = nullptr;
  Bytes* out = nullptr;
  sf_count_t pos = 0;
  sf_count_t size() const { return static_cast<sf_count_t>(in ? in->size() : out->size()); }
};

MemoryFile& memoryOf(void* user) { return *static_cast<MemoryFile*>(user); }

sf_count_t memoryLength(void* user) { return memoryOf(user).size(); }

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
  MemoryFile& f = memoryOf(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = f.pos;
  if (whence == SEEK_END) base = f.size();
  if (offset < -base) return -1;
  f.pos = base + offset;
  return f.pos;
}

sf_count_t memoryRead(void* to, sf_count_t count, void* user) {
  MemoryFile& f = memoryOf(user);
  if (!f.in || count <= 0 || f.pos >= f.size()) return 0;
  const sf_count_t n = std::min(count, f.size() - f.pos);
  std::memcpy(to, f.in->data() + f.pos, static_cast<size_t>(n));
  f.pos += n;
  return n;
}

sf_count_t memoryWrite(const void* from, sf_count_t count, void* user) {
  MemoryFile& f = memoryOf(user);
  if (!f.out || count <= 0) return 0;
  const size_t at = static_cast<size_t>(f.pos), n = static_cast<size_t>(count);
  if (f.out->size() < at + n) f.out->resize(at + n, '\0');
  f.out->replace(at, n, static_cast<const char*>(from), n);
  f.pos += count;
  return count;
}

sf_count_t memoryTell(void* user) { return memoryOf(user).pos; }

SF_VIRTUAL_IO memoryIo() { return {memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell}; }

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

bool isWavContainer(int format) {
  const int major = format & SF_FORMAT_TYPEMASK;
  return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

// Opens `file` for reading; on failure `error` and `detail` tell why.
SndfileHandle openForReading(MemoryFile& memory, SF_VIRTUAL_IO& io, SF_INFO& info, WavError& error,
                             std::string& detail) {
  info = SF_INFO{};
  SndfileHandle handle(sf_open_virtual(&io, SFM_READ, &info, &memory));
  if (!handle) {
    // libsndfile names an unknown sample encoding a malformed 'fmt ' chunk.
    error = sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT ? WavError::NotWav : WavError::Damaged;
    detail = sf_strerror(nullptr);
    return nullptr;
  }
  if (!isWavContainer(info.format)) {
    error = WavError::NotWav;
    detail = "not a WAV file";
    return nullptr;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    error = WavError::Damaged;
    detail = "no channels or no sample rate";
    return nullptr;
  }
  error = WavError::None;
  return handle;
}

}  // namespace

WavRecording readWavFile(const Bytes& file, int64_t maxFrames) {
  WavRecording out;
  MemoryFile memory{&file, nullptr, 0};
  SF_VIRTUAL_IO io = memoryIo();
  SF_INFO info;
  SndfileHandle handle = openForReading(memory, io, info, out.error, out.detail);
  if (!handle) return out;
  out.rate = info.samplerate;
  out.channels = info.channels;
  // The frame count of the header is only a hint: the data chunk may be cut
  // short, and decoding stops where the bytes do.
  if (info.frames > 0 && maxFrames > 0)
    out.samples.reserve(static_cast<size_t>(std::min<sf_count_t>(info.frames, maxFrames)));
  constexpr sf_count_t kBlockFrames = 4096;
  const size_t channels = static_cast<size_t>(info.channels);
  std::vector<float> block(static_cast<size_t>(kBlockFrames) * channels);
  for (;;) {
    const sf_count_t got = sf_readf_float(handle.get(), block.data(), kBlockFrames);
    if (got <= 0) break;
    if (static_cast<int64_t>(out.samples.size()) + got > maxFrames) {
      out.error = WavError::TooLong;
      out.detail = "more than " + std::to_string(maxFrames) + " frames";
      out.samples = {};
      return out;
    }
    for (sf_count_t i = 0; i < got; ++i) {
      float sum = 0.0f;
      for (size_t c = 0; c < channels; ++c) sum += block[static_cast<size_t>(i) * channels + c];
      const float mono = sum / static_cast<float>(channels);
      out.samples.push_back(std::isfinite(mono) ? mono : 0.0f);
    }
  }
  if (sf_error(handle.get()) != SF_ERR_NO_ERROR) {
    out.error = WavError::Damaged;
    out.detail = sf_strerror(handle.get());
    out.samples.clear();
  }
  return out;
}

bool isStandardWav(const Bytes& file) {
  MemoryFile memory{&file, nullptr, 0};
  SF_VIRTUAL_IO io = memoryIo();
  SF_INFO info;
  WavError error;
  std::string detail;
  return openForReading(memory, io, info, error, detail) != nullptr;
}

Bytes writeWavFile(const std::vector<int16_t>& samples, int rate) {
  Bytes wav;
  MemoryFile memory{nullptr, &wav, 0};
  SF_VIRTUAL_IO io = memoryIo();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  if (rate < 1 || !sf_format_check(&info)) return {};
  {
    SndfileHandle handle(sf_open_virtual(&io, SFM_WRITE, &info, &memory));
    if (!handle) return {};
    const sf_count_t n = static_cast<sf_count_t>(samples.size());
    if (sf_writef_short(handle.get(), samples.data(), n) != n) return {};
  }  // closing writes the final chunk sizes
  return wav;
}
