// voxtram: plays the one sound in PLAYSOUND.DAT (or the file named on the
// command line) through the audio device and exits when it has played. With
// VOXTRAM_WAV set, or without a usable audio device, it writes the sound to a
// WAV file instead.
#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "player/voxtram/sound_render.h"

namespace {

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
  const Bytes wave = waveFile(samples);
  out.write(wave.data(), static_cast<std::streamsize>(wave.size()));
  return static_cast<bool>(out);
}

// Plays through SDL; false (with the reason) when there is no real device.
// The dummy and disk drivers make no sound, so they count as none.
bool playOnDevice(const std::vector<int16_t>& samples, std::string& reason) {
  if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || std::string(driver) == "dummy" || std::string(driver) == "disk") {
    reason = std::string("audio driver ") + (driver ? driver : "none");
    SDL_Quit();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    reason = SDL_GetError();
    SDL_Quit();
    return false;
  }
  SDL_QueueAudio(dev, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
  SDL_PauseAudioDevice(dev, 0);
  // Wait for the queue to drain, then for the device's own buffer; a device
  // that stops taking data is given up after the sound's length and a second.
  const Uint32 limit = SDL_GetTicks() + static_cast<Uint32>(samples.size() * 1000 / kOutputRate) + 1000;
  while (SDL_GetQueuedAudioSize(dev) > 0 && SDL_GetTicks() < limit) SDL_Delay(10);
  SDL_Delay(static_cast<Uint32>(2 * have.samples * 1000 / (have.freq > 0 ? have.freq : kOutputRate)) + 20);
  SDL_CloseAudioDevice(dev);
  SDL_Quit();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "PLAYSOUND.DAT";
  Bytes file;
  if (!readSoundFile(path, file)) {
    std::fprintf(stderr, "voxtram: cannot read %s\n", path.c_str());
    return 1;
  }
  PlaySound sound;
  if (!parsePlaySound(file, sound)) {
    std::fprintf(stderr, "voxtram: %s holds no PC speaker or AdLib sound\n", path.c_str());
    return 1;
  }
  const std::vector<int16_t> samples = renderSound(sound);

  const char* wavEnv = std::getenv("VOXTRAM_WAV");
  std::string wavPath = wavEnv && *wavEnv ? wavEnv : "";
  if (wavPath.empty()) {
    std::string reason;
    if (playOnDevice(samples, reason)) return 0;
    wavPath = "PLAYSOUND.WAV";
    std::fprintf(stderr, "voxtram: no audio device (%s)\n", reason.c_str());
  }
  if (!writeWave(wavPath, samples)) {
    std::fprintf(stderr, "voxtram: cannot write %s\n", wavPath.c_str());
    return 1;
  }
  std::fprintf(stderr, "voxtram: sound written to %s\n", wavPath.c_str());
  return 0;
}
