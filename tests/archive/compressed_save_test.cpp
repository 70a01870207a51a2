// Compressed AUDIOT data saved in the form it was loaded in: coded with the
// same dictionary, every unchanged chunk stored as the file had it, only the
// header to patch into the game.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

#include "archive/audio_formats.h"
#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "support/program_run.h"

namespace {

void putU16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The demo's chunks (PC sounds 0-5, AdLib sounds 6-11, empty digitised
// sounds 12-17, songs 18 and 19) coded with a dictionary of their own, built
// from their byte counts. As in the games' headers, the empty run shares one
// offset past the start of the next real chunk, the first song, so that the
// last AdLib chunk seems to reach into it and the last empty one has a
// negative length.
struct GameSet {
  std::vector<Bytes> chunks = keen4DemoChunks();
  AudiotFiles files = buildCompressedAudio(chunks);
  Bytes ascendingHeader = files.header;  // the empty run at the first song's offset
  GameSet() {
    const uint32_t songStart = readU32(files.header, 4 * 18);
    for (size_t i = 12; i < 18; ++i) putU32(files.header, 4 * i, songStart + 10);
  }
};

AudioLoadStep load(const Bytes& data, const Bytes& header, const Bytes& dictionary) {
  AudioSources s;
  s.data = data;
  s.gameIndex = 4;
  s.dictionary = {true, dictionary};
  s.header = {true, header};
  return assembleAudioArchive(s);
}

SaveRequest requestFor(std::shared_ptr<const HuffmanForm> form) {
  SaveRequest r;
  r.archiveType = ArchiveType::AudioHuffman;
  r.gameIndex = 4;
  r.soundForm = SoundForm::Byte;
  r.name = "AUDIO";
  r.extension = ".CK4";
  r.huffman = std::move(form);
  return r;
}

std::map<std::string, Bytes> saved(const SoundArchive& a, std::shared_ptr<const HuffmanForm> form) {
  const Result<SaveFiles, SaveRefusal> planned = buildSaveFiles(a, requestFor(std::move(form)));
  EXPECT_TRUE(planned.ok());
  std::map<std::string, Bytes> files;
  if (planned.ok())
    for (const auto& [path, content] : planned.value().files) files[path] = content;
  return files;
}

// The stored bytes of chunk i under an ascending header.
Bytes storedChunk(const Bytes& data, const Bytes& header, size_t i) {
  const uint32_t start = readU32(header, static_cast<int64_t>(4 * i));
  return data.substr(start, readU32(header, static_cast<int64_t>(4 * i + 4)) - start);
}

void expectSameEntries(const SoundArchive& a, const SoundArchive& b) {
  ASSERT_EQ(a.entryCount, b.entryCount);
  EXPECT_EQ(a.pcCount, b.pcCount);
  EXPECT_EQ(a.firstSong, b.firstSong);
  for (int i = 0; i < a.entryCount; ++i) {
    EXPECT_EQ(a.entries[i].data, b.entries[i].data) << i;
    EXPECT_EQ(a.entries[i].name, b.entries[i].name) << i;
    EXPECT_EQ(a.entries[i].priority, b.entries[i].priority) << i;
    EXPECT_EQ(a.entries[i].instrument, b.entries[i].instrument) << i;
  }
}

const Bytes kHeaderOnlyPatch =
    "%ext CK4\r\n"
    "\r\n"
    "#Patch the sound files:\r\n"
    "%patchfile $20DF0 AUDIOHED.CK4\t#Audio header\r\n"
    "#The sounds are coded with the game's own audio dictionary: only the header needs the patch\r\n"
    "\r\n"
    "#Change number of songs:\r\n"
    "%patch $8CEF $0012W #138 extra songs\r\n"
    "%patch $8C75 $C781W\r\n"
    "%patch $8C83 $C781W\r\n"
    "%patch $8D83 $C781W\r\n"
    "\r\n"
    "%end\r\n";

TEST(CompressedSave, AnUnchangedArchiveSavesToTheSameBytes) {
  const GameSet g;
  ASSERT_EQ(g.files.dictionary.size(), 1024u);
  const AudioLoadStep step = load(g.files.data, g.files.header, g.files.dictionary);
  ASSERT_EQ(step.archiveType, ArchiveType::AudioHuffman);
  ASSERT_TRUE(step.huffman);
  EXPECT_EQ(step.archive.pcCount, 6);
  EXPECT_EQ(step.archive.firstSong, 18);
  EXPECT_EQ(step.archive.entries[18].data, g.chunks[18]);
  EXPECT_EQ(step.archive.entries[11].data.size(), 60u + 1);  // the notes and the closing byte

  const std::map<std::string, Bytes> files = saved(step.archive, step.huffman);
  ASSERT_EQ(files.size(), 3u);  // no dictionary: the game's own stays
  EXPECT_EQ(files.at("AUDIO.CK4"), g.files.data + bytesOf({4, 3}) + "MoZa");
  // The empty chunks are stored as no bytes, at the next chunk's offset.
  EXPECT_EQ(files.at("AUDIOHED.CK4"), g.ascendingHeader);
  EXPECT_EQ(files.at("PATCH.TXT"), kHeaderOnlyPatch);

  // Coded again from nothing, with the same tree, the bits are the same.
  EXPECT_EQ(saved(step.archive, codingFormOf(g.files.dictionary)).at("AUDIO.CK4"), files.at("AUDIO.CK4"));

  // The saved set loads as the original did, and saves to itself.
  const AudioLoadStep again = load(files.at("AUDIO.CK4"), files.at("AUDIOHED.CK4"), g.files.dictionary);
  expectSameEntries(step.archive, again.archive);
  EXPECT_EQ(saved(again.archive, again.huffman), files);
}

TEST(CompressedSave, AChangedPriorityRecodesThatChunkAlone) {
  const GameSet g;
  const AudioLoadStep step = load(g.files.data, g.files.header, g.files.dictionary);
  for (const size_t changed : {size_t{2}, size_t{9}}) {
    SCOPED_TRACE(changed);
    SoundArchive a = step.archive;
    a.entries[changed].priority = 99;
    const std::map<std::string, Bytes> files = saved(a, step.huffman);
    const Bytes& data = files.at("AUDIO.CK4");
    const Bytes& header = files.at("AUDIOHED.CK4");
    for (size_t i = 0; i < g.chunks.size(); ++i) {
      const Bytes chunk = storedChunk(data, header, i);
      if (i != changed) {
        EXPECT_EQ(chunk, storedChunk(g.files.data, g.ascendingHeader, i)) << i;
        continue;
      }
      Bytes expected = g.chunks[i];
      putU16(expected, 4, 99);
      ASSERT_GE(chunk.size(), 4u);
      EXPECT_EQ(readU32(chunk, 0), expected.size());
      EXPECT_EQ(decodeChunk(loadHuffmanTables(g.files.dictionary), chunk.substr(4),
                            static_cast<int32_t>(expected.size())),
                expected);
    }
    const AudioLoadStep again = load(data, header, g.files.dictionary);
    expectSameEntries(a, again.archive);
  }
}

// A dictionary that has no path to a byte (here one leaf broken) still reads
// the data it coded; a save that would have to code that byte is refused.
TEST(CompressedSave, AByteTheDictionaryCannotCodeIsRefused) {
  const GameSet g;
  std::array<bool, 256> used{};
  for (const Bytes& c : g.chunks)
    for (const char ch : c) used[static_cast<uint8_t>(ch)] = true;
  int missing = 0;
  while (used[static_cast<size_t>(missing)]) ++missing;
  Bytes dictionary = g.files.dictionary;
  for (size_t w = 0; w < 510; ++w)
    if (readS16(dictionary, static_cast<int64_t>(2 * w)) == missing) putU16(dictionary, 2 * w, 600);
  const AudioLoadStep step = load(g.files.data, g.files.header, dictionary);
  expectSameEntries(step.archive, load(g.files.data, g.files.header, g.files.dictionary).archive);
  EXPECT_EQ(saved(step.archive, step.huffman).at("AUDIO.CK4"), g.files.data + bytesOf({4, 3}) + "MoZa");

  SoundArchive a = step.archive;
  a.entries[7].name = "X" + Bytes(1, static_cast<char>(missing)) + Bytes(1, '\0');
  const Result<SaveFiles, SaveRefusal> planned = buildSaveFiles(a, requestFor(step.huffman));
  ASSERT_FALSE(planned.ok());
  EXPECT_EQ(planned.error(), SaveRefusal::ByteNotCoded);
  const std::optional<UncodedByte> uncoded = firstUncodedByte(a, *step.huffman);
  ASSERT_TRUE(uncoded);
  EXPECT_EQ(uncoded->entry, 7);
  EXPECT_EQ(uncoded->value, missing);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", missing);
  EXPECT_EQ(uncodedByteText(*uncoded, "KEEN4E.EXE"),
            std::string("The audio dictionary of KEEN4E.EXE has no code for the byte ") + hex +
                " in entry 7, so the sounds cannot be saved compressed with it.");
}

// Through the program: the dictionary and the header only in the game's
// executable. Q writes the data and the header, no dictionary; the file,
// whose trailer now says compressed, opens again from the executable's
// dictionary and shows the same list.
TEST(CompressedSave, AQuicksaveWithTheDictionaryInTheExecutableReopens) {
  const GameSet g;
  ScratchFolder dir;
  dir.write("AUDIO.CK4", g.files.data);
  dir.write("KEEN4E.EXE", buildFixtureExecutable(g.ascendingHeader, g.files.dictionary, 4));
  const RunResult first = dir.run({"AUDIO.CK4"}, "End\nQ\nEsc\n");
  ASSERT_EQ(first.exitStatus, 0) << first.stdErr;
  EXPECT_FALSE(dir.exists("AUDIODCT.CK4"));
  EXPECT_EQ(dir.read("AUDIO.CK4"), g.files.data + bytesOf({4, 3}) + "MoZa");
  EXPECT_EQ(dir.read("AUDIOHED.CK4"), g.ascendingHeader);
  EXPECT_EQ(dir.read("PATCH.TXT"), kHeaderOnlyPatch);
  const RunResult again = dir.run({"AUDIO.CK4"}, "End\nEsc\n");
  ASSERT_EQ(again.exitStatus, 0) << again.stdErr;
  ASSERT_GE(again.screens.size(), 2u);
  EXPECT_EQ(again.screens[0].text(), first.screens[0].text());
  EXPECT_EQ(again.screens[1].text(), first.screens[1].text());
  const BatchRunResult info = dir.runBatch({"info", "AUDIO.CK4"});
  ASSERT_EQ(info.exitStatus, 0) << info.stdErr;
  EXPECT_NE(info.stdOut.find("compressed"), std::string::npos) << info.stdOut;
}

// The Keen 4 shaped set (52 PC speaker, 52 AdLib, 52 empty and 6 songs, the
// empty run's offset inside the first song) quicksaved unchanged in the
// editor: the data file is the game's own behind the trailer.
TEST(CompressedSave, AKeenFourShapedFileQuicksavesToItsOwnBytes) {
  const AudiotFiles f = buildKeen4ShapedAudio();
  ScratchFolder dir;
  dir.write("AUDIO.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
  const RunResult r = dir.run({"AUDIO.CK4"}, "Q\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(dir.read("AUDIO.CK4"), f.data + bytesOf({4, 3}) + "MoZa");
  EXPECT_EQ(dir.read("AUDIODCT.CK4"), f.dictionary);
  const Bytes header = dir.read("AUDIOHED.CK4");
  ASSERT_EQ(header.size(), f.header.size());
  // Only the empty run moved, to the offset of the chunk after it.
  for (size_t i = 0; i + 1 < header.size() / 4; ++i)
    if (readU32(header, static_cast<int64_t>(4 * i)) != readU32(f.header, static_cast<int64_t>(4 * i))) {
      EXPECT_GE(i, 104u) << i;
      EXPECT_LT(i, 156u) << i;
      EXPECT_EQ(readU32(header, static_cast<int64_t>(4 * i)), readU32(header, 4 * 156)) << i;
    }
}

}  // namespace
