// voxtram: plays one sound or song through the audio device and exits when
// it has played or when it is told to stop. With VOXTRAM_WAV set, or without
// a usable audio device, it writes the sound to a WAV file instead.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "audio/sample_rate.h"
#include "audio/song_render.h"
#include "audio/sound_render.h"
#include "audio/wav_file.h"
#include "player/voxtram/play_sound.h"

namespace {

constexpr const char* kUsage =
    "Usage: voxtram [FILE]                   play FILE (PLAYSOUND.DAT when none is given): a PC speaker\n"
    "                                        sound of byte tones or an AdLib sound, laid out as the\n"
    "                                        editor writes PLAYSOUND.DAT\n"
    "       voxtram --words FILE             play a Keen 1-3 PC speaker sound: FILE holds its 16-bit\n"
    "                                        little-endian tone words, up to the end word FFFF\n"
    "       voxtram --song FILE [--rate N]   play an IMF song (type 0 or type 1) at N ticks a second:\n"
    "                                        560 when not given, 700 for Wolfenstein 3-D, 280 for\n"
    "                                        Duke Nukem II\n"
    "\n"
    "SIGTERM or SIGINT stops the sound at once and voxtram ends with status 0.\n"
    "Without a usable audio device the sound goes to PLAYSOUND.WAV (16-bit mono, 44100 Hz).\n"
    "Environment:\n"
    "  VOXTRAM_WAV=FILE     write the WAV file FILE instead of playing\n"
    "  VOXTRAM_VERBOSE=1    report on stderr; otherwise voxtram prints nothing and the\n"
    "                       messages of the audio libraries are dropped as well\n"
    "  SDL_AUDIODRIVER=disk together with SDL_DISKAUDIOFILE=FILE: the raw samples go to\n"
    "                       FILE at playing speed\n"
    "Exit status: 0 played, stopped or written; 1 file unreadable or no sound; 2 bad command line.\n"
    "voxtram --help shows this text.\n";

// The device asks for this many samples at a time (11.6 ms): a stop is heard
// within two of them.
constexpr Uint16 kDeviceBufferSamples = 512;
constexpr Uint32 kPollMilliseconds = 2;
// A device that stops taking samples is given up this long after the sound
// should have ended.
constexpr uint64_t kStallMilliseconds = 1000;

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

enum class Source { PlaySoundFile, Words, Song };

struct Request {
  Source source = Source::PlaySoundFile;
  std::string path = "PLAYSOUND.DAT";
  int ticksPerSecond = kKeenSongTempo;
};

bool parsePositive(const char* text, int& value) {
  const char* end = text + std::strlen(text);
  const auto [at, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && at == end && value > 0;
}

bool parseRequest(int argc, char** argv, Request& request) {
  bool pathGiven = false, rateGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if ((arg == "--song" || arg == "--words") && hasValue && !pathGiven) {
      request.source = arg == "--song" ? Source::Song : Source::Words;
      request.path = argv[++i];
      pathGiven = true;
    } else if (arg == "--rate" && hasValue) {
      if (!parsePositive(argv[++i], request.ticksPerSecond)) return false;
      rateGiven = true;
    } else if (!arg.empty() && arg[0] != '-' && !pathGiven) {
      request.path = arg;
      pathGiven = true;
    } else {
      return false;
    }
  }
  return !rateGiven || request.source == Source::Song;
}

// The editor may have written the file in another case than asked for.
bool readSoundFile(const std::string& path, Bytes& out) {
  std::filesystem::path p(path);
  std::error_code ec;
  if (!std::filesystem::exists(p, ec)) {
    const std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
    std::string want = p.filename().string();
    for (auto& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      std::string name = e.path().filename().string();
      for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name == want) {
        p = e.path();
        break;
      }
    }
  }
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

bool writeWave(const std::string& path, const std::vector<int16_t>& samples) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const Bytes wave = writeWavFile(samples, kSampleRate);
  out.write(wave.data(), static_cast<std::streamsize>(wave.size()));
  return static_cast<bool>(out);
}

// What the device plays: a sound rendered beforehand, or a song rendered as
// the device asks for it.
struct Playback {
  std::vector<int16_t> samples;
  size_t next = 0;
  std::optional<SongStream> song;
  std::atomic<bool> silenced{false};   // stopped: the device gets silence from now on
  std::atomic<bool> delivered{false};  // the last sample has gone to the device

  uint64_t length() const { return song ? song->totalSamples : samples.size(); }
};

void fillDeviceBuffer(void* user, Uint8* stream, int bytes) {
  Playback& p = *static_cast<Playback*>(user);
  const std::span<int16_t> out(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / sizeof(int16_t));
  size_t done = 0;
  if (!p.silenced) {
    if (p.song) {
      done = renderSongSamples(*p.song, out);
    } else {
      done = std::min(out.size(), p.samples.size() - p.next);
      std::copy_n(p.samples.begin() + static_cast<std::ptrdiff_t>(p.next), done, out.begin());
      p.next += done;
    }
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), int16_t{0});
  if (p.song ? songFinished(*p.song) : p.next == p.samples.size()) p.delivered = true;
}

// Waits up to `ms`, or until `until` turns true; false when a stop came first.
template <typename Done>
bool waitFor(uint64_t ms, Done until) {
  const uint64_t limit = SDL_GetTicks64() + ms;
  while (!until() && SDL_GetTicks64() < limit) {
    if (stopRequested) return false;
    SDL_Delay(kPollMilliseconds);
  }
  return !stopRequested;
}

// The dummy driver makes no sound, and the disk driver counts only when its
// output file is named.
bool usableDriver(const char* driver) {
  if (!driver || std::strcmp(driver, "dummy") == 0) return false;
  if (std::strcmp(driver, "disk") == 0) return std::getenv("SDL_DISKAUDIOFILE") != nullptr;
  return true;
}

// Plays through SDL and ends the process with status 0 when done; false
// (with the reason) when there is no real device.
bool playOnDevice(Playback& playback, std::string& reason) {
  // The stop signals are voxtram's own, not SDL's quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!usableDriver(driver)) {
    reason = std::string("audio driver ") + (driver ? driver : "none");
    SDL_Quit();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceBufferSamples;
  want.callback = fillDeviceBuffer;
  want.userdata = &playback;
  const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    reason = SDL_GetError();
    SDL_Quit();
    return false;
  }
  const uint64_t bufferMs = (have.samples * 1000ull + kSampleRate - 1) / kSampleRate;
  const uint64_t lengthMs = playback.length() * 1000 / kSampleRate;
  SDL_PauseAudioDevice(dev, 0);
  // Once the last samples are with the device, one buffer's time lets them
  // be heard.
  if (waitFor(lengthMs + kStallMilliseconds, [&] { return playback.delivered.load(); }))
    waitFor(bufferMs, [] { return false; });
  playback.silenced = true;
  // Paused, the device calls back no more; closing it would first wait for
  // the audio thread to wake from its sleep between buffers (up to one
  // buffer), so the process ends at once instead and the system closes the
  // device.
  SDL_PauseAudioDevice(dev, 1);
  std::fflush(nullptr);
  std::_Exit(0);
}

// A song for the WAV file, cut at the longest length a whole render makes;
// none when a stop came during the render.
std::optional<std::vector<int16_t>> renderSongForFile(SongStream& song) {
  std::vector<int16_t> samples(static_cast<size_t>(std::min(song.totalSamples, kMaxWholeSongSamples)));
  if (song.totalSamples > kMaxWholeSongSamples)
    std::fprintf(stderr, "voxtram: the song is cut to its first %llu seconds\n",
                 static_cast<unsigned long long>(kMaxWholeSongSamples / kSampleRate));
  for (size_t at = 0; at < samples.size(); at += kSampleRate) {
    if (stopRequested) return std::nullopt;
    renderSongSamples(song, std::span<int16_t>(samples).subspan(at, std::min<size_t>(kSampleRate, samples.size() - at)));
  }
  return samples;
}

// Nothing reaches the terminal unless asked for: not voxtram's reports, not
// what SDL or ALSA print when there is no device.
void quietenUnlessVerbose() {
  const char* verbose = std::getenv("VOXTRAM_VERBOSE");
  if (verbose && *verbose && std::strcmp(verbose, "0") != 0) return;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, STDERR_FILENO);
  ::close(null);
}

// The sound of the request, or false with the message to report.
bool loadPlayback(const Request& request, Playback& playback, std::string& fault) {
  Bytes file;
  if (!readSoundFile(request.path, file)) {
    fault = "cannot read " + request.path;
    return false;
  }
  switch (request.source) {
    case Source::Song:
      playback.song = startSongStream(file, request.ticksPerSecond);
      return true;
    case Source::Words:
      playback.samples = renderPcSpeakerWords(pcToneWords(file));
      return true;
    case Source::PlaySoundFile: {
      PlaySound sound;
      if (!parsePlaySound(file, sound)) {
        fault = request.path + " holds no PC speaker or AdLib sound";
        return false;
      }
      playback.samples = sound.adLib ? renderAdLibSound({sound.instrument, sound.octave, sound.notes}, AdLibNoteTiming::Doubled)
                                     : renderPcSpeakerBytes(sound.tones);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Request request;
  if (!parseRequest(argc, argv, request)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  quietenUnlessVerbose();
  catchStopSignals();

  Playback playback;
  std::string fault;
  if (!loadPlayback(request, playback, fault)) {
    std::fprintf(stderr, "voxtram: %s\n", fault.c_str());
    return 1;
  }
  if (stopRequested) return 0;

  const char* wavEnv = std::getenv("VOXTRAM_WAV");
  std::string wavPath = wavEnv && *wavEnv ? wavEnv : "";
  if (wavPath.empty()) {
    std::string reason;
    if (playOnDevice(playback, reason)) return 0;
    wavPath = "PLAYSOUND.WAV";
    std::fprintf(stderr, "voxtram: no audio device (%s)\n", reason.c_str());
  }
  if (playback.song) {
    std::optional<std::vector<int16_t>> samples = renderSongForFile(*playback.song);
    if (!samples) return 0;
    playback.samples = std::move(*samples);
  }
  if (!writeWave(wavPath, playback.samples)) {
    std::fprintf(stderr, "voxtram: cannot write %s\n", wavPath.c_str());
    return 1;
  }
  std::fprintf(stderr, "voxtram: sound written to %s\n", wavPath.c_str());
  return 0;
}
