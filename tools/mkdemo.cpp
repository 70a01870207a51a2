// Writes the built-in demo files into a folder; DEFAULT names the one the
// editor opens first.
#include <cstdio>
#include <string>

#include "fixtures.h"
#include "exchange/cosmo_format.h"
#include "fixtures_audiot.h"
#include "music/imf_song.h"
#include "platform/file_set.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ombrelix-mkdemo FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (!makeFolder(dir)) {
    std::fprintf(stderr, "ombrelix-mkdemo: cannot create %s\n", dir.c_str());
    return 1;
  }
  const AudiotFiles keen4 = buildKeen4Demo();
  bool ok = writeFileAtomic(dir + "/SOUNDS.CK1", buildSndFile(demoSndSounds())).ok();
  ok = ok && writeFileAtomic(dir + "/AUDIO.CK4", keen4.data);
  ok = ok && writeFileAtomic(dir + "/AUDIOHED.CK4", keen4.header);
  ok = ok && writeFileAtomic(dir + "/AUDIODCT.CK4", keen4.dictionary);
  // A COSMO-type archive: the Cosmo sound file and the two demo songs as
  // type 0 songs (records without length word), as Cosmo keeps its music.
  const std::vector<Bytes> chunks = keen4DemoChunks();
  std::vector<SndSound> cosmoSounds = demoSndSounds();
  cosmoSounds.resize(6);
  const std::vector<CosmoMember> members = {
      {"SOUNDS.MNI", buildSndFile(cosmoSounds)},
      {"MFANFAR.MNI", parseSong(chunks[chunks.size() - 2]).songRecords},
      {"MTUNE.MNI", parseSong(chunks.back()).songRecords},
  };
  ok = ok && writeFileAtomic(dir + "/COSMO1.VOL", buildCosmoArchive(members));
  ok = ok && writeFileAtomic(dir + "/DEFAULT", "AUDIO.CK4");
  if (!ok) {
    std::fprintf(stderr, "ombrelix-mkdemo: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
