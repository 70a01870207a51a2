#include "support/sndfile_wav.h"

#include <sndfile.h>
#include <unistd.h>

#include <cstdio>

Bytes sndfileWrite(const std::vector<float>& interleaved, int channels, int rate, int format) {
  std::FILE* scratch = std::tmpfile();
  if (!scratch) return {};
  const int fd = fileno(scratch);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  Bytes out;
  if (SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE)) {
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
    const bool written = sf_writef_float(f, interleaved.data(), frames) == frames;
    sf_close(f);
    char buffer[65536];
    ssize_t got = 0;
    for (off_t at = 0; written && (got = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += got)
      out.append(buffer, static_cast<size_t>(got));
  }
  std::fclose(scratch);
  return out;
}
