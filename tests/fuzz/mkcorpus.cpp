// Writes the seed corpus of every fuzz target: CORPUS/<target>/<seed>.
#include <cstdio>
#include <string>

#include "archive/audio_formats.h"
#include "exchange/cosmo_format.h"
#include "exchange/exchange_formats.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "platform/files.h"

namespace {

bool seed(const std::string& root, const std::string& target, const std::string& name, const Bytes& bytes) {
  return makeFolder(root + "/" + target) && writeFileAtomic(root + "/" + target + "/" + name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ombrelix-mkcorpus FOLDER\n");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = makeFolder(root);
  ok = ok && seed(root, "snd_file_fuzz", "demo", buildSndFile(demoSndSounds()));
  Bytes decode(1020, '\0');
  for (int n = 0; n < 255; ++n) {
    // A dictionary that codes every byte as its own 8 bits.
    auto rev = [](int v) {
      int r = 0;
      for (int b = 0; b < 8; ++b) r |= ((v >> b) & 1) << (7 - b);
      return r;
    };
    const int l = n < 128 ? rev(2 * n) : 256 + 2 * (n - 128);
    const int r = n < 128 ? rev(2 * n + 1) : 256 + 2 * (n - 128) + 1;
    putU32(decode, 4 * n, static_cast<uint32_t>(l) | (static_cast<uint32_t>(r) << 16));
  }
  decode.resize(1020);
  appendU32(decode, 12);
  decode += "Hello, Keen!";
  ok = ok && seed(root, "decode_chunk_fuzz", "passthrough", decode);

  // The Keen 4 demo as one AUDIOT input: header length, storage, header,
  // dictionary, data.
  const AudiotFiles demo = buildKeen4Demo();
  Bytes audiot;
  appendU8(audiot, static_cast<uint32_t>(demo.header.size() / 4));
  appendU8(audiot, 1);
  Bytes dict = demo.dictionary.substr(0, 1020);
  dict.resize(1020, '\0');
  audiot += demo.header + dict + demo.data;
  ok = ok && seed(root, "audiot_fuzz", "keen4", audiot);
  ok = ok && seed(root, "audiot_fuzz", "executable", buildFixtureExecutable(demo.header, demo.dictionary, 4));

  static SoundArchive archive;
  parseAudioArchive(demo.data, demo.header, ArchiveType::AudioHuffman, loadHuffmanTables(demo.dictionary), archive);
  for (int i = 0; i < archive.entryCount; ++i) {
    const std::string n = std::to_string(i);
    if (i < 2 * archive.pcCount && !archive.entries[i].data.empty()) {
      const Bytes raw = buildRawSoundFile(archive, i, ArchiveType::AudioHuffman, SoundForm::Byte);
      ok = ok && seed(root, "import_fuzz", "raw" + n, raw);
      ok = ok && seed(root, "import_fuzz", "wave" + n, buildSoundWave(archive.entries[i].data, raw));
      ok = ok && seed(root, "import_fuzz", "bitmap" + n, buildSoundBitmap(archive.entries[i].data));
    }
    if (i >= archive.firstSong) ok = ok && seed(root, "imf_song_fuzz", "song" + n, Bytes("\x64\x03", 2) + archive.entries[i].data);
  }
  ExportSettings settings;
  settings.extension = ".CK4";
  settings.gameIndex = 4;
  settings.archiveType = ArchiveType::AudioHuffman;
  ok = ok && seed(root, "list_fuzz", "keen4", planExport(archive, settings).listText);
  ok = ok && seed(root, "cosmo_fuzz", "archive",
                  buildCosmoArchive({{"A.MNI", "first member"}, {"TWELVECHARS1", "second"}, {"B.IMF", Bytes(40, 'x')}}));
  ok = ok && seed(root, "cosmo_fuzz", "list", cosmoListHeader("COSMO1.VOL") + "\r\n\r\nA.MNI\r\nB.IMF\r\n");

  Bytes package(60, '\0');
  const char* const names[] = {"PLAYSND.BAT", "VOXTRAM.EXE", "SDL.DLL"};
  const Bytes bodies[] = {"#!/bin/sh\nexit 0\n", Bytes(64, 'x'), Bytes(8, 'y')};
  for (int r = 0; r < 3; ++r) {
    package.replace(20 * r, std::string(names[r]).size(), names[r]);
    putU32(package, 20 * r + 12, static_cast<uint32_t>(package.size() < 60 ? 60 : package.size()));
    putU32(package, 20 * r + 16, static_cast<uint32_t>(bodies[r].size()));
    package += bodies[r];
  }
  ok = ok && seed(root, "player_package_fuzz", "package", package);

  if (!ok) {
    std::fprintf(stderr, "ombrelix-mkcorpus: cannot write into %s\n", root.c_str());
    return 1;
  }
  return 0;
}
