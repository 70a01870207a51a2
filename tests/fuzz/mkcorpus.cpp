// Writes the seed corpus of every fuzz target: CORPUS/<target>/<seed>.
#include <cmath>
#include <cstdio>
#include <string>

#include "archive/audio_formats.h"
#include "audio/wav_file.h"
#include "audio/song_render.h"
#include "audio/sound_render.h"
#include "exchange/cosmo_format.h"
#include "exchange/dro_file.h"
#include "exchange/sbi_file.h"
#include "exchange/exchange_formats.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "fixtures_midi.h"
#include "fixtures_lzexe.h"
#include "platform/file_set.h"
#include "platform/files.h"
#include "platform/save_journal.h"

namespace {

bool seed(const std::string& root, const std::string& target, const std::string& name, const Bytes& bytes) {
  return makeFolder(root + "/" + target) && writeFileAtomic(root + "/" + target + "/" + name, bytes);
}

// An export folder as list_rebuild_fuzz reads it: the lengths of LIST.DAT,
// LISTMORE.DAT and LIST.TXT, the three, then every exported file by name.
Bytes exportFolderInput(const SoundArchive& archive, const ExportSettings& settings) {
  const ExportListing listing = planExport(archive, settings);
  Bytes in;
  appendU16(in, static_cast<uint32_t>(listing.listDat.size()));
  appendU16(in, static_cast<uint32_t>(listing.listMore.size()));
  appendU16(in, static_cast<uint32_t>(listing.listText.size()));
  in += listing.listDat + listing.listMore + listing.listText;
  for (const ExportItem& item : listing.items) {
    const std::optional<ExportedFile> file = exportedFile(archive, item.index, item.format, settings);
    if (!file) continue;
    const std::string name = item.baseName + file->extension;
    appendU8(in, static_cast<uint32_t>(name.size()));
    in += name;
    appendU16(in, static_cast<uint32_t>(file->content.size() < 0xFFFF ? file->content.size() : 0xFFFF));
    in += file->content.substr(0, 0xFFFF);
  }
  return in;
}

// What lies beside, the header's shortfall and the name, as identify_fuzz reads them.
Bytes identifyInput(uint8_t beside, uint8_t shortfall, const std::string& name, const Bytes& content) {
  Bytes in;
  appendU8(in, beside);
  appendU8(in, shortfall);
  appendU8(in, static_cast<uint32_t>(name.size()));
  return in + name + content;
}

// The game row and the data file before the executable, as executable_fuzz reads them.
Bytes executableInput(int gameIndex, const Bytes& data, const Bytes& exe) {
  Bytes in;
  appendU8(in, static_cast<uint32_t>(gameIndex));
  appendU32(in, static_cast<uint32_t>(data.size()));
  return in + data + exe;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ombrelix-mkcorpus FOLDER\n");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = makeFolder(root).ok();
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
  // A song chunk long enough to be decoded in parts, with a fitted dictionary.
  const std::vector<Bytes> shaped = gameShapedChunks(1);
  Bytes sample;
  for (const Bytes& c : shaped) sample += c;
  const HuffmanCoder coder = buildHuffmanCoder(sample);
  Bytes song = coder.dictionary.substr(0, 1020);
  appendU32(song, static_cast<uint32_t>(shaped.back().size()));
  song += huffmanEncode(coder, shaped.back());
  ok = ok && seed(root, "decode_chunk_fuzz", "song", song);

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
    if (i >= archive.firstSong) ok = ok && seed(root, "song_render_fuzz", "song" + n, Bytes(1, '\0') + archive.entries[i].data);
    else if (!archive.entries[i].data.empty())
      ok = ok && seed(root, "song_render_fuzz", "sound" + n, Bytes(1, '\4') + archive.entries[i].instrument + archive.entries[i].data);
  }
  // Wolfenstein's music chunks: a song with its tag, and a bare-tag stub.
  Bytes wolfTag("\x01\x00Wonderin\0IMF\0\x07\x01\\sound\\WONDERIN.IMF\0", 37);
  wolfTag.resize(88, '\0');
  ok = ok && seed(root, "imf_song_fuzz", "wolfsong", Bytes("\x64\x03\x04\x00\x20\x01\x0A\x00", 8) + wolfTag);
  wolfTag[0] = '\0';
  ok = ok && seed(root, "imf_song_fuzz", "wolfstub", Bytes("\x64\x03", 2) + wolfTag);
  ExportSettings settings;
  settings.extension = ".CK4";
  settings.gameIndex = 4;
  settings.archiveType = ArchiveType::AudioHuffman;
  ok = ok && seed(root, "list_fuzz", "keen4", planExport(archive, settings).listText);
  ok = ok && seed(root, "save_journal_fuzz", "save",
                  encodeJournal({FileSetKind::Save, "AUDIOT.CK4",
                                 {{"PATCH.TXT", ".ombrelix-Ab12Cd", "", {2049, 1311, 312, std::string(64, 'a')}},
                                  {"AUDIOT.CK4", ".ombrelix-Zx98Yw", "AUDIOT.CK4.ombrelix-old",
                                   {2049, 1312, 4470, std::string(64, '0')}}}}));
  ok = ok && seed(root, "list_more_fuzz", "keen4", planExport(archive, settings).listMore);
  for (const ExportFormat format : {ExportFormat::Raw, ExportFormat::Wave, ExportFormat::Bitmap}) {
    settings.format = format;
    ok = ok && seed(root, "list_rebuild_fuzz", "keen4-" + std::to_string(static_cast<int>(format)),
                    exportFolderInput(archive, settings));
  }
  {
    static SoundArchive keen1;
    keen1 = SoundArchive{};
    parseSndFile(buildKeen1ShapedSnd(), keen1);
    ExportSettings snd;
    snd.extension = ".CK1";
    snd.gameIndex = 1;
    snd.archiveType = ArchiveType::Snd;
    snd.soundForm = SoundForm::Word;
    ok = ok && seed(root, "list_rebuild_fuzz", "keen1", exportFolderInput(keen1, snd));
  }

  // Executables: the Keen 4 stand-in with its header and dictionary, plain
  // and packed, and a Keen 1-3 one carrying SND data.
  const Bytes keen4Exe = buildFixtureExecutable(demo.header, demo.dictionary, 4);
  ok = ok && seed(root, "executable_fuzz", "keen4", executableInput(4, demo.data, keen4Exe));
  ok = ok && seed(root, "executable_fuzz", "keen4-packed",
                  executableInput(4, demo.data, packLzexe(keen4Exe, LzexeVersion::V091)));
  {
    MzProgram program;
    program.image = syntheticLoadImage(LoadImageKind::Program, 2000, 2000) + buildSndFile(demoSndSounds());
    program.ip = 0x10;
    program.ss = 0x20;
    program.sp = 0x200;
    const Bytes keen1Exe = buildMzExecutable(program);
    ok = ok && seed(root, "executable_fuzz", "keen1", executableInput(1, Bytes(), keen1Exe));
    ok = ok && seed(root, "executable_fuzz", "keen1-packed",
                    executableInput(1, Bytes(), packLzexe(keen1Exe, LzexeVersion::V090)));
  }
  const AudiotFiles wolf = buildWolfensteinAudio(2);
  ok = ok && seed(root, "executable_fuzz", "wolf3d",
                  executableInput(34, wolf.data, buildFixtureExecutable(wolf.header, Bytes(), 34)));

  // Identification: each layout under its own name, the AUDIOT data under a
  // Keen 1-3 extension, a saved file with its trailer and lone songs.
  const AudiotFiles duke2 = buildDukeNukem2Audio();
  ok = ok && seed(root, "identify_fuzz", "keen4", identifyInput(6, 0, "AUDIO.CK4", demo.data));
  ok = ok && seed(root, "identify_fuzz", "keen1", identifyInput(0, 0, "SOUNDS.CK1", buildKeen1ShapedSnd()));
  ok = ok && seed(root, "identify_fuzz", "cosmo", identifyInput(0, 0, "SOUNDS.MNI", buildCosmoShapedSnd()));
  ok = ok && seed(root, "identify_fuzz", "wolf3d", identifyInput(6, 0, "AUDIOT.WL1", wolf.data));
  ok = ok && seed(root, "identify_fuzz", "duke2", identifyInput(6, 16, "AUDIOT.MNI", duke2.data));
  ok = ok && seed(root, "identify_fuzz", "dave", identifyInput(1, 0, "AUDIO.DAV", demo.data));
  ok = ok && seed(root, "identify_fuzz", "saved",
                  identifyInput(0, 0, "AUDIOT.XYZ", wolf.data + Bytes("\x22\x03MoZa", 6)));
  ok = ok && seed(root, "identify_fuzz", "song", identifyInput(0, 0, "MZZTOP.MNI", withSongLength(shortSongRecords(8, 20))));
  ok = ok && seed(root, "identify_fuzz", "wlf", identifyInput(0, 0, "SONG.wlf", shortSongRecords(4, 7)));
  ok = ok && seed(root, "identify_fuzz", "list", identifyInput(0, 0, "EXPORT\\LIST.TXT", planExport(archive, settings).listText));

  ok = ok && seed(root, "start_file_fuzz", "one", "AUDIO.CK4\r\n");
  ok = ok && seed(root, "start_file_fuzz", "lines", "GAME\\SOUNDS.CK1\nCOSMO1.VOL\rEXPORT\r\n\r\nAUDIOT.WL6");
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

  // A tenth of a second of a falling tone, then as much silence.
  std::vector<int16_t> recording(1600, 0);
  double phase = 0;
  for (size_t i = 0; i < 800; ++i) {
    recording[i] = static_cast<int16_t>(12000 * std::sin(phase));
    phase += 2 * 3.14159265 * (1200.0 - i) / 8000;
  }
  ok = ok && seed(root, "wav_file_fuzz", "tone", writeWavFile(recording, 8000));
  std::vector<MidiFixtureEvent> scale = {{0, midiProgram(0, 24)}, {0, midiController(0, 64, 127)}};
  for (int i = 0; i < 8; ++i) {
    scale.push_back({static_cast<uint32_t>(i * 96), midiNoteOn(i % 3 == 2 ? 9 : 0, 60 + 2 * i, 100)});
    scale.push_back({static_cast<uint32_t>(i * 96 + 90), midiNoteOff(i % 3 == 2 ? 9 : 0, 60 + 2 * i)});
  }
  scale.push_back({100, midiPitchBend(0, 12000)});
  scale.push_back({200, midiMeta(0x01, "text")});
  const Bytes tempo = midiTrackBody({{0, midiTempo(500000)}, {192, midiTempo(300000)}});
  ok = ok && seed(root, "midi_fuzz", "scale", Bytes(1, '\0') + midiFileOf(1, 96, {tempo, midiTrackBody(scale)}));
  ok = ok && seed(root, "midi_fuzz", "format0", Bytes(1, '\5') + midiFileOf(0, 96, {midiTrackBody(scale, false)}));
  ok = ok && seed(root, "midi_fuzz", "dense", Bytes(1, '\1') + denseMidiSong(4, 16, 24));
  // Captures: the demo's last song and first AdLib sound as version 2.0
  // files, an OPL3 capture with second-bank writes, and the older layout.
  const std::vector<Bytes> chunks = keen4DemoChunks();
  if (const std::optional<OplWrites> songWritten = songWrites(chunks.back(), 560))
    ok = ok && seed(root, "dro_fuzz", "song", writeDroFile(*songWritten).value());
  const AdLibSound jump{chunks[6].substr(6, 16), 4, chunks[6].substr(23, 8)};
  OplWrites jumpWrites = adLibSoundWrites(jump);
  ok = ok && seed(root, "dro_fuzz", "sound", writeDroFile(jumpWrites).value());
  jumpWrites.writes.push_back({jumpWrites.length, 0x05, 0x01, true});
  jumpWrites.writes.push_back({jumpWrites.length + 300, 0xB0, 0x31, true});
  jumpWrites.length += 70000;
  ok = ok && seed(root, "dro_fuzz", "opl3", writeDroFile(jumpWrites).value());
  Bytes old01("DBRAWOPL\0\0\x01\0", 12);
  appendU32(old01, 1010);
  appendU32(old01, 15);
  appendU32(old01, 1);
  old01 += Bytes("\xA0\x44\x00\x09\xB0\x31\x01\xE7\x03\x03\x05\x01\x04\x01\x20", 15);
  ok = ok && seed(root, "dro_fuzz", "v01", old01);
  ok = ok && seed(root, "sbi_fuzz", "jump", writeSbiFile(chunks[6].substr(6, 17), "JUMP"));
  ok = ok && seed(root, "sbi_fuzz", "short", writeSbiFile(chunks[7].substr(6, 17), "LAND").substr(0, 51));
  struct LzexeSeed {
    const char* name;
    LoadImageKind kind;
    size_t size;
    uint32_t relocationStride;  // 0: none
    uint32_t relocationsBelow;
  };
  const LzexeSeed lzexeSeeds[] = {
      {"tiny", LoadImageKind::Program, 1, 0, 0},
      {"program", LoadImageKind::Program, 3000, 97, 3000},
      {"far-entries", LoadImageKind::Random, 300, 0x9F13, 0x60000},
      {"runs", LoadImageKind::Runs, 20000, 0, 0},
      // At the limit on the load image's size: a few changed bytes pass it.
      {"mebibyte", LoadImageKind::Zeros, kMaxLzexeImage, 0, 0},
  };
  for (const LzexeSeed& s : lzexeSeeds)
    for (const LzexeVersion v : {LzexeVersion::V090, LzexeVersion::V091}) {
      MzProgram program;
      program.image = syntheticLoadImage(s.kind, s.size, static_cast<uint32_t>(s.size));
      for (uint32_t at = 0x10; s.relocationStride != 0 && at < s.relocationsBelow; at += s.relocationStride)
        program.relocations.push_back({static_cast<uint16_t>(at & 0x0F), static_cast<uint16_t>(at >> 4)});
      program.ip = 0x10;
      program.ss = 0x20;
      program.sp = 0x200;
      const std::string name = std::string(v == LzexeVersion::V090 ? "v090-" : "v091-") + s.name;
      ok = ok && seed(root, "lzexe_fuzz", name, packLzexe(buildMzExecutable(program), v));
    }

  if (!ok) {
    std::fprintf(stderr, "ombrelix-mkcorpus: cannot write into %s\n", root.c_str());
    return 1;
  }
  return 0;
}
