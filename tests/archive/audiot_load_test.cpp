#include <gtest/gtest.h>

#include <optional>

#include "app/load_archive.h"
#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "fixtures_audiot.h"
#include "fixtures_lzexe.h"
#include "support/program_run.h"

namespace {

const Bytes kEmptyName("<EMPTY>\0", 8);
const Bytes kSongName("[IMF SONG]\0", 11);

Bytes headerOf(std::initializer_list<uint32_t> offsets) {
  Bytes h;
  for (uint32_t o : offsets) appendU32(h, o);
  return h;
}

Bytes named(const std::string& s) { return s + Bytes(1, '\0'); }
const Bytes kOrgan = bytesOf({0x21, 0x21, 0x1A, 0x00, 0xF0, 0xF4, 0x00, 0x0F, 0x00, 0x00, 1, 2, 3, 4, 5, 6});

// Four sounds, two empty chunks and two songs: the header has 9 offsets.
std::vector<Bytes> nineOffsetChunks() {
  return {pcSoundChunk("\x10\x20\x30", 10, named("ONE")),
          pcSoundChunk("\x40", 20, named("TWO")),
          adlibSoundChunk(kOrgan, 4, "\x90\x80", 30, named("THREE")),
          adlibSoundChunk(kOrgan, 5, "\x70", 40, named("FOUR")),
          Bytes(),
          Bytes(),
          imfSongChunk(bytesOf({0xB0, 0x31, 0x10, 0x00}), "SONGA", "first"),
          imfSongChunk(bytesOf({0xB0, 0x32, 0x20, 0x00}), "SONGB", "second")};
}

void expectNineOffsetArchive(const SoundArchive& a) {
  const std::vector<Bytes> chunks = nineOffsetChunks();
  EXPECT_EQ(a.entryCount, 8);
  EXPECT_EQ(a.pcCount, 2);
  EXPECT_EQ(a.songCount, 2);
  EXPECT_EQ(a.firstSong, 6);
  EXPECT_EQ(a.entries[0].data, Bytes("\x10\x20\x30\0", 4));
  EXPECT_EQ(a.entries[0].name, named("ONE"));
  EXPECT_EQ(a.entries[0].priority, 10);
  EXPECT_TRUE(a.entries[0].instrument.empty());
  EXPECT_EQ(a.entries[3].instrument, kOrgan + "\x05");
  EXPECT_EQ(a.entries[3].data, Bytes("\x70\0", 2));
  EXPECT_EQ(a.entries[3].name, named("FOUR"));
  EXPECT_EQ(a.entries[3].priority, 40);
  EXPECT_EQ(a.entries[4].name, kEmptyName);
  EXPECT_TRUE(a.entries[5].data.empty());
  EXPECT_EQ(a.entries[6].data, chunks[6]);
  EXPECT_EQ(a.entries[7].data, chunks[7]);
  EXPECT_EQ(a.entries[7].name, kSongName);
}

TEST(AudiotLoad, CompressedNineOffsetHeader) {
  const AudiotFiles f = buildCompressedAudio(nineOffsetChunks());
  ASSERT_EQ(f.header.size(), 36u);
  SoundArchive a;
  parseAudioArchive(f.data, f.header, ArchiveType::AudioHuffman, loadHuffmanTables(f.dictionary), a);
  expectNineOffsetArchive(a);
}

TEST(AudiotLoad, CountsFromTheHeader) {
  const struct {
    const char* what;
    Bytes header;
    int entries, pc, songs;
  } cases[] = {
      {"first chunk empty gives one PC sound", headerOf({0, 0, 10, 20}), 3, 1, 2},
      {"no empty chunk: no PC sounds, X is 0", headerOf({0, 10, 20, 30}), 3, 0, 3},
      {"odd first empty chunk rounds down", headerOf({0, 10, 20, 30, 30, 40}), 5, 2, 1},
      {"a song count stops at the first offset not past X", headerOf({0, 10, 10, 50, 5, 60}), 5, 1, 1},
      {"a first offset past X cannot make more songs than chunks", headerOf({7, 8, 9}), 2, 0, 2},
      {"a single offset has no chunks", headerOf({0}), 0, 0, 0},
      {"an extra 0 after the end offset keeps the songs", headerOf({0, 10, 10, 50, 60, 0}), 5, 1, 3},
      {"an extra 0 with no songs before it", headerOf({0, 10, 10, 0}), 3, 1, 0},
  };
  for (const auto& c : cases) {
    const AudioArchiveCounts n = countAudioChunks(c.header);
    EXPECT_EQ(n.entryCount, c.entries) << c.what;
    EXPECT_EQ(n.pcCount, c.pc) << c.what;
    EXPECT_EQ(n.songCount, c.songs) << c.what;
  }
}

TEST(AudiotLoad, PcChunkFieldsAndPriorityWords) {
  // The 14-byte PC sound: length 4, priority 50, four tones and the closing
  // byte, then the name AB.
  const Bytes chunk = bytesOf({4, 0, 0, 0, 0x32, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0x41, 0x42, 0});
  const struct {
    uint32_t word;
    int priority;
  } priorities[] = {{50, 50}, {300, 44}, {0xFF38, -200}, {0xFFFF, -1}, {0x8000, 0}, {0xFE00 + 5, -251}};
  for (const auto& p : priorities) {
    Bytes c = chunk;
    c[4] = static_cast<char>(p.word & 0xFF);
    c[5] = static_cast<char>(p.word >> 8);
    // A PC sound, an AdLib sound (never reached) and an empty chunk.
    const Bytes data = c + c;
    SoundArchive a;
    parseAudioArchive(data, headerOf({0, 14, 28, 28}), ArchiveType::AudioPlain, HuffmanTables{}, a);
    ASSERT_EQ(a.pcCount, 1);
    EXPECT_EQ(a.entries[0].priority, p.priority) << p.word;
    EXPECT_EQ(a.entries[0].data, bytesOf({0x0A, 0x0B, 0x0C, 0x0D, 0}));
    EXPECT_EQ(a.entries[0].name, Bytes("AB\0", 3));
    EXPECT_EQ(visibleName(a.entries[0].name), "AB");
  }
}

TEST(AudiotLoad, ShortAndDamagedChunksNeverReadOutsideTheFile) {
  const Bytes sixBytes = bytesOf({1, 0, 0, 0, 9, 0});
  const Bytes data = Bytes("12345") + sixBytes + Bytes(40, 'z');
  SoundArchive a;
  // Chunk 0 has 5 bytes, chunk 1 six, chunk 2 goes backwards, chunk 3 ends past
  // the file, chunk 4 starts past it.
  parseAudioArchive(data, headerOf({0, 5, 11, 8, 30, 900, 1000}), ArchiveType::AudioPlain, HuffmanTables{}, a);
  ASSERT_EQ(a.entryCount, 6);
  EXPECT_EQ(a.entries[0].name, kEmptyName);
  EXPECT_EQ(a.entries[1].data, sixBytes);
  for (int i : {2, 4, 5}) EXPECT_TRUE(a.entries[i].data.empty()) << i;
  EXPECT_EQ(a.entries[3].data, data.substr(8, 22));
  // The AdLib layout of a chunk too short for its instrument still gives 17 bytes.
  SoundArchive b;
  const Bytes shortAdlib = bytesOf({0, 0, 0, 0, 7, 0, 0x21, 0x22});
  parseAudioArchive(sixBytes + shortAdlib, headerOf({0, 6, 14, 14}), ArchiveType::AudioPlain, HuffmanTables{}, b);
  ASSERT_EQ(b.pcCount, 1);
  EXPECT_EQ(b.entries[1].instrument, Bytes("\x21\x22", 2) + Bytes(15, '\0'));
  EXPECT_TRUE(b.entries[1].data.empty());
}

TEST(AudiotLoad, CompressedLengthIsTheStoredOne) {
  // A damaged length word: the decoder gives what the bits hold, never more.
  const Bytes tones = "a tone run long enough to code into six bytes or more";
  AudiotFiles f = buildCompressedAudio({pcSoundChunk(tones, 5, named("X")), Bytes(),
                                        imfSongChunk(bytesOf({1, 2, 3, 4}), "S", "")});
  const uint32_t second = readU32(f.header, 8);
  f.data[second] = static_cast<char>(0xFF);
  f.data[second + 1] = static_cast<char>(0xFF);
  f.data[second + 2] = static_cast<char>(0xFF);
  f.data[second + 3] = 0x7F;
  SoundArchive a;
  parseAudioArchive(f.data, f.header, ArchiveType::AudioHuffman, loadHuffmanTables(f.dictionary), a);
  EXPECT_EQ(a.entries[0].data, tones + Bytes(1, '\0'));
  EXPECT_GE(a.entries[2].data.size(), imfSongChunk(bytesOf({1, 2, 3, 4}), "S", "").size());
  EXPECT_LE(a.entries[2].data.size(), 8 * static_cast<size_t>(f.data.size() - second - 4));
}

TEST(AudiotLoad, SongsStartAtTheFirstNonEmptyChunk) {
  // Chunks 2 and 3 lie past X but hold fewer than 6 bytes.
  const Bytes pc = pcSoundChunk("\x01", 1, named("P"));
  const Bytes song = imfSongChunk(bytesOf({0xB0, 0, 1, 0}), "T", "c");
  const Bytes data = pc + "ab" + "cd" + song;
  SoundArchive a;
  const uint32_t p = static_cast<uint32_t>(pc.size());
  parseAudioArchive(data, headerOf({0, p, p, p + 2, p + 4, static_cast<uint32_t>(data.size())}),
                    ArchiveType::AudioPlain, HuffmanTables{}, a);
  EXPECT_EQ(a.entryCount, 5);
  EXPECT_EQ(a.firstSong, 4);
  EXPECT_EQ(a.songCount, 1);
  EXPECT_EQ(a.entries[3].name, kEmptyName);
  EXPECT_EQ(a.entries[4].name, kSongName);
  EXPECT_EQ(a.entries[4].data, song);
}

TEST(AudiotExecutable, HeaderFoundByTheBackwardScan) {
  const Bytes header = headerOf({0, 120, 250, 400});
  const Result<Bytes, ErrorCode> exact = findHeaderInExecutable(buildFixtureExecutable(header, "", 4), 400);
  ASSERT_TRUE(exact.ok());
  EXPECT_EQ(exact.value(), header);
  // The data file may be 4 bytes longer than the header's end.
  const Result<Bytes, ErrorCode> longer = findHeaderInExecutable(buildFixtureExecutable(header, "", 4), 404);
  ASSERT_TRUE(longer.ok());
  EXPECT_EQ(longer.value(), header);
  const Result<Bytes, ErrorCode> missing = findHeaderInExecutable(buildFixtureExecutable(header, "", 4), 999);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), ErrorCode::NoHeaderInExecutable);
  // A header too close to the start of the file.
  const Bytes low = Bytes("MZ") + Bytes(300, 'q') + header + Bytes(50, 'q');
  const Result<Bytes, ErrorCode> tooLow = findHeaderInExecutable(low, 400);
  ASSERT_FALSE(tooLow.ok());
  EXPECT_EQ(tooLow.error(), ErrorCode::HeaderUnreadable);
}

TEST(AudiotExecutable, DictionaryFoundBeforeItsLastNode) {
  const Bytes dict = buildHuffmanCoder(Bytes("some sample text")).dictionary;
  EXPECT_EQ(findDictionaryInExecutable(buildFixtureExecutable(headerOf({0, 9}), dict, 4), 4), dict);
  EXPECT_EQ(findDictionaryInExecutable(buildFixtureExecutable(headerOf({0, 9}), dict, 7), 7), dict);
  EXPECT_EQ(findDictionaryInExecutable(Bytes(3000, 'q'), 4), Bytes(1024, '\0'));
  // Too close to the start: the missing bytes read as zero.
  EXPECT_EQ(findDictionaryInExecutable(dict.substr(100), 4), Bytes(100, '\0') + dict.substr(100));
  // Row 7 reads past the marker; an executable ending early is zero-padded.
  const Bytes cut = Bytes(2000, 'q') + Bytes("\xFD\x01\x00\x00\x00\x00", 6) + Bytes(1020, 'q') + dict.substr(0, 10);
  EXPECT_EQ(findDictionaryInExecutable(cut, 7), dict.substr(0, 10) + Bytes(1014, '\0'));
}

// ---- The loader asking for its files ----

// Runs the loader to its end, handing over a file whenever it asks; `asks`
// keeps what it asked for.
AudioLoadStep assembleFrom(AudioSources sources, const std::optional<Bytes>& dictionaryBeside,
                           const std::optional<Bytes>& headerBeside, const Bytes& exe,
                           std::vector<AudioPart>& asks) {
  for (int round = 0; round < 8; ++round) {
    AudioLoadStep step = assembleAudioArchive(sources);
    if (!step.wanted) return step;
    asks.push_back(*step.wanted);
    switch (*step.wanted) {
      case AudioPart::Dictionary: sources.dictionary = {true, dictionaryBeside}; break;
      case AudioPart::Header: sources.header = {true, headerBeside}; break;
      case AudioPart::Executable: sources.executable = exe; break;
    }
  }
  ADD_FAILURE() << "the loader keeps asking";
  return {};
}

TEST(AudiotAssemble, AsksForEachFileOnlyWhenItNeedsIt) {
  using enum AudioPart;
  using enum AudioLoadNote;
  const AudiotFiles f = buildCompressedAudio(nineOffsetChunks());
  const Bytes exe = buildFixtureExecutable(f.header, f.dictionary, 4);
  const struct {
    const char* what;
    bool dictionaryBeside, headerBeside;
    std::vector<AudioPart> asks;
    std::vector<AudioLoadNote> notes;
  } cases[] = {
      {"both beside the data", true, true, {Dictionary, Header}, {}},
      {"neither: one executable for both", false, false, {Dictionary, Executable, Header},
       {DictionaryFromExecutable, HeaderFromExecutable}},
      {"the header from the executable", true, false, {Dictionary, Header, Executable}, {HeaderFromExecutable}},
      {"the dictionary from the executable", false, true, {Dictionary, Executable, Header},
       {DictionaryFromExecutable}},
  };
  for (const auto& c : cases) {
    AudioSources sources;
    sources.data = f.data;
    sources.gameIndex = 4;
    std::vector<AudioPart> asks;
    const AudioLoadStep step =
        assembleFrom(sources, c.dictionaryBeside ? std::optional<Bytes>(f.dictionary) : std::nullopt,
                     c.headerBeside ? std::optional<Bytes>(f.header) : std::nullopt, exe, asks);
    EXPECT_EQ(asks, c.asks) << c.what;
    EXPECT_EQ(step.notes, c.notes) << c.what;
    EXPECT_FALSE(step.fault.has_value()) << c.what;
    EXPECT_EQ(step.archiveType, ArchiveType::AudioHuffman) << c.what;
    expectNineOffsetArchive(step.archive);
  }
  // Given everything at once, the loader asks for nothing.
  AudioSources all;
  all.data = f.data;
  all.gameIndex = 4;
  all.dictionary = {true, f.dictionary};
  all.header = {true, f.header};
  const AudioLoadStep once = assembleAudioArchive(all);
  EXPECT_FALSE(once.wanted.has_value());
  expectNineOffsetArchive(once.archive);
  // The rows that store their chunks raw never ask for a dictionary.
  const AudiotFiles plain = buildPlainAudio(nineOffsetChunks());
  all.gameIndex = 35;
  all.dictionary = {};
  all.data = plain.data;
  all.header = {true, plain.header};
  std::vector<AudioPart> asks;
  const AudioLoadStep raw = assembleFrom(all, std::nullopt, std::nullopt, exe, asks);
  EXPECT_TRUE(asks.empty());
  EXPECT_EQ(raw.archiveType, ArchiveType::AudioPlain);
  expectNineOffsetArchive(raw.archive);
}

TEST(AudiotAssemble, FilesThatMakeNoArchive) {
  Bytes tooMany;
  for (uint32_t i = 0; i <= 400; ++i) appendU32(tooMany, 10 * i);
  const Bytes lowExe = Bytes("MZ") + Bytes(300, 'q') + headerOf({0, 120, 250, 400}) + Bytes(50, 'q');
  const struct {
    const char* what;
    std::optional<Bytes> header;
    Bytes exe;
    AudioLoadFault fault;
  } cases[] = {
      {"a header that is no whole number of offsets", Bytes("12345"), "", AudioLoadFault::HeaderLength},
      {"a header of 400 chunks", tooMany, "", AudioLoadFault::TooManyEntries},
      {"an executable without the data length", std::nullopt, "MZ nothing here", AudioLoadFault::NoHeaderInExecutable},
      {"a header too close to the start of the executable", std::nullopt, lowExe, AudioLoadFault::HeaderUnreadable},
  };
  for (const auto& c : cases) {
    AudioSources sources;
    sources.data = Bytes(400, 'd');
    sources.gameIndex = 4;
    sources.dictionary = {true, passThroughDictionary()};
    sources.header = {true, c.header};
    sources.executable = c.exe;
    const AudioLoadStep step = assembleAudioArchive(sources);
    ASSERT_TRUE(step.fault.has_value()) << c.what;
    EXPECT_EQ(*step.fault, c.fault) << c.what;
    EXPECT_EQ(step.archive.entryCount, 0) << c.what;
  }
}

// The loader with its files in a folder; the console keeps its lines.
struct LoadRun {
  ScratchFolder dir;
  Workspace ws;
  explicit LoadRun(int gameIndex, const std::string& exe = "KEEN4E.EXE") {
    ws.file.folder = dir.path() + "/";
    ws.file.target = "AUDIOT.CK4";
    ws.file.extension = ".CK4";
    ws.file.gameIndex = static_cast<int16_t>(gameIndex);
    ws.file.exeName = exe;
  }
  std::string screen() const {
    std::string s;
    for (const auto& r : screenRows(ws.console))
      if (!r.empty()) s += r + "\n";
    return s;
  }
};

TEST(AudiotLoad, FilesBesideTheDataAndTheirConsoleLines) {
  const AudiotFiles f = buildCompressedAudio(nineOffsetChunks());
  LoadRun run(4);
  run.dir.write("AUDIOT.CK4", f.data);
  run.dir.write("AUDIOHED.CK4", f.header);
  run.dir.write("AUDIODCT.CK4", f.dictionary);
  run.ws.file.fileBytes = f.data;
  loadAudioArchive(run.ws.console, run.ws.file, run.ws.archive);
  EXPECT_EQ(run.ws.file.archiveType, ArchiveType::AudioHuffman);
  expectNineOffsetArchive(run.ws.archive);
  EXPECT_EQ(run.screen(),
            "Keen 4-6 type sound detected\nNumber of sounds: 8\nWhich are 2 PC\\Adlib sounds and 2 IMF songs\n");
}

TEST(AudiotLoad, HeaderAndDictionaryFromTheExecutable) {
  for (int row : {4, 7}) {
    const AudiotFiles f = buildCompressedAudio(nineOffsetChunks());
    LoadRun run(row);
    run.dir.write("AUDIOT.CK4", f.data);
    run.dir.write("KEEN4E.EXE", buildFixtureExecutable(f.header, f.dictionary, row));
    run.ws.file.fileBytes = f.data;
    loadAudioArchive(run.ws.console, run.ws.file, run.ws.archive);
    EXPECT_EQ(run.ws.file.archiveType, ArchiveType::AudioHuffman) << row;
    expectNineOffsetArchive(run.ws.archive);
    EXPECT_EQ(run.screen(),
              "Extracting AUDIODCT from executable...done.\nExtracting AUDIOHEAD from executable...done.\n"
              "Keen 4-6 type sound detected\nNumber of sounds: 8\nWhich are 2 PC\\Adlib sounds and 2 IMF songs\n")
        << row;
  }
}

TEST(AudiotLoad, WithoutADictionaryAnywhereTheChunksAreReadAsTheyAre) {
  // Wolfenstein 3-D: uncompressed data, a header file, no dictionary in the
  // executable.
  const AudiotFiles f = buildPlainAudio(nineOffsetChunks());
  LoadRun run(43, "WOLF3D.EXE");
  run.ws.file.target = "AUDIOT.WL3";
  run.ws.file.extension = ".WL3";
  run.dir.write("AUDIOHED.WL3", f.header);
  run.dir.write("WOLF3D.EXE", buildFixtureExecutable("", "", 43));
  run.ws.file.fileBytes = f.data;
  loadAudioArchive(run.ws.console, run.ws.file, run.ws.archive);
  EXPECT_EQ(run.ws.file.archiveType, ArchiveType::AudioPlain);
  expectNineOffsetArchive(run.ws.archive);
  std::string flat;
  for (const char ch : run.screen())
    if (ch != '\n') flat += ch;
  EXPECT_NE(flat.find("No audio dictionary in " + run.ws.file.folder + "WOLF3D.EXE: reading the sounds"),
            std::string::npos)
      << run.screen();
  EXPECT_NE(flat.find("as uncompressed."), std::string::npos);
}

TEST(AudiotLoad, StorageFollowsGameRowAndDictionary) {
  const std::vector<Bytes> chunks = nineOffsetChunks();
  // Rows 34 to 36 read the chunks raw and never look at a dictionary.
  {
    const AudiotFiles f = buildPlainAudio(chunks);
    LoadRun run(34, "BMENACE1.EXE");
    run.dir.write("AUDIOHED.CK4", f.header);
    run.dir.write("AUDIODCT.CK4", "not a dictionary");
    run.ws.file.fileBytes = f.data;
    loadAudioArchive(run.ws.console, run.ws.file, run.ws.archive);
    EXPECT_EQ(run.ws.file.archiveType, ArchiveType::AudioPlain);
    expectNineOffsetArchive(run.ws.archive);
  }
  // The pass-through dictionary: chunks stored uncoded behind their length.
  {
    Bytes data, header;
    for (const Bytes& c : chunks) {
      appendU32(header, static_cast<uint32_t>(data.size()));
      if (c.empty()) continue;
      appendU32(data, static_cast<uint32_t>(c.size()));
      data += c;
    }
    appendU32(header, static_cast<uint32_t>(data.size()));
    LoadRun run(4);
    run.dir.write("AUDIOHED.CK4", header);
    run.dir.write("AUDIODCT.CK4", passThroughDictionary());
    run.ws.file.fileBytes = data;
    loadAudioArchive(run.ws.console, run.ws.file, run.ws.archive);
    EXPECT_EQ(run.ws.file.archiveType, ArchiveType::AudioPassThrough);
    expectNineOffsetArchive(run.ws.archive);
  }
}

// The text without its line breaks and blanks (a wrap drops the blank at
// the end of a row).
std::string withoutBreaks(const std::string& text) {
  std::string s;
  for (const char ch : text)
    if (ch != '\n' && ch != ' ') s += ch;
  return s;
}

// A stand-in executable as the games ship theirs: an MZ program whose load
// image holds the header and the dictionary, packed.
Bytes packedExecutable(const Bytes& header, const Bytes& dictionary, int gameIndex, LzexeVersion version) {
  MzProgram program;
  program.image = buildFixtureExecutable(header, dictionary, gameIndex);
  return packLzexe(buildMzExecutable(program), version);
}

TEST(AudiotLoad, APackedExecutableIsSearchedUnpacked) {
  const AudiotFiles f = buildCompressedAudio(nineOffsetChunks());
  for (const LzexeVersion v : {LzexeVersion::V090, LzexeVersion::V091}) {
    SCOPED_TRACE(lzexeVersionText(v));
    LoadRun run(4);
    const Bytes exe = packedExecutable(f.header, f.dictionary, 4, v);
    ASSERT_FALSE(exe.empty());
    ASSERT_EQ(exe.find(f.header.substr(8)), Bytes::npos);  // the header cannot be found as stored
    run.dir.write("KEEN4E.EXE", exe);
    run.ws.file.fileBytes = f.data;
    loadAudioArchive(run.ws.console, run.ws.file, run.ws.archive);
    expectNineOffsetArchive(run.ws.archive);
    // The long line wraps where the folder's name puts it.
    EXPECT_EQ(withoutBreaks(run.screen()),
              withoutBreaks("Extracting AUDIODCT from executable...done.\n" + run.ws.file.folder +
                            "KEEN4E.EXE is packed with " + lzexeVersionText(v) +
                            ": unpacked in memory (the file is not changed).\n"
                            "Extracting AUDIOHEAD from executable...done.\n"
                            "Keen 4-6 type sound detected\nNumber of sounds: 8\n"
                            "Which are 2 PC\\Adlib sounds and 2 IMF songs\n"));
    EXPECT_EQ(run.dir.read("KEEN4E.EXE"), exe);
  }
}

TEST(AudiotLoad, AnOptionalDictionaryNeedsNoExecutable) {
  // AUDIOT data under a Keen 1-3 type extension: neither AUDIODCT nor the
  // game's executable beside it, and no prompt for one.
  const AudiotFiles f = buildPlainAudio(nineOffsetChunks());
  const struct {
    const char* what;
    Bytes exe;  // empty: none
    Bytes dictionary;  // AUDIODCT beside the data, empty: none
    ArchiveType type;
    std::string note;
  } cases[] = {
      {"nothing beside the data", "", "", ArchiveType::AudioPlain,
       "No AUDIODCT.WL1 and no WOLF3D.EXE beside the data: reading the sounds as uncompressed.\n"},
      {"the executable without a dictionary", packedExecutable("", "", 43, LzexeVersion::V091), "",
       ArchiveType::AudioPlain, "WOLF3D.EXE: reading the sounds as uncompressed.\n"},
      {"a dictionary beside the data", "", passThroughDictionary(), ArchiveType::AudioPassThrough, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadRun run(43, "WOLF3D.EXE");
    run.ws.file.target = "AUDIOT.WL1";
    run.ws.file.extension = ".WL1";
    run.ws.file.audiotTwin = true;
    run.dir.write("AUDIOHED.WL1", f.header);
    if (!c.exe.empty()) run.dir.write("WOLF3D.EXE", c.exe);
    Bytes data = f.data;
    if (!c.dictionary.empty()) {
      run.dir.write("AUDIODCT.WL1", c.dictionary);
      data.clear();  // the pass-through layout: each chunk behind its length
      Bytes header;
      for (const Bytes& chunk : nineOffsetChunks()) {
        appendU32(header, static_cast<uint32_t>(data.size()));
        if (chunk.empty()) continue;
        appendU32(data, static_cast<uint32_t>(chunk.size()));
        data += chunk;
      }
      appendU32(header, static_cast<uint32_t>(data.size()));
      run.dir.write("AUDIOHED.WL1", header);
    }
    run.ws.file.fileBytes = data;
    loadAudioArchive(run.ws.console, run.ws.file, run.ws.archive);
    EXPECT_EQ(run.ws.file.archiveType, c.type);
    expectNineOffsetArchive(run.ws.archive);
    EXPECT_NE(withoutBreaks(run.screen()).find(withoutBreaks(c.note)), std::string::npos) << run.screen();
  }
}

TEST(AudiotLoad, DataSavedUncompressedLooksForNoDictionary) {
  // The trailer says AudioPlain: a dictionary beside the data is not this
  // data's, and no executable is needed.
  const AudiotFiles f = buildPlainAudio(nineOffsetChunks());
  LoadRun run(43, "WOLF3D.EXE");
  run.ws.file.target = "AUDIOT.WL3";
  run.ws.file.extension = ".WL3";
  run.dir.write("AUDIOHED.WL3", f.header);
  run.dir.write("AUDIODCT.WL3", buildCompressedAudio(nineOffsetChunks()).dictionary);
  run.ws.file.fileBytes = f.data + bytesOf({43, 2}) + "MoZa";
  run.ws.file.fromTrailer = true;
  run.ws.file.archiveType = ArchiveType::AudioPlain;
  loadAudioArchive(run.ws.console, run.ws.file, run.ws.archive);
  EXPECT_EQ(run.ws.file.archiveType, ArchiveType::AudioPlain);
  expectNineOffsetArchive(run.ws.archive);
}

}  // namespace
