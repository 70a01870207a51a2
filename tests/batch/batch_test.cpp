// ombrelix-batch against the editor: the same input gives the same files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include "audio/song_render.h"
#include "batch/batch_commands.h"
#include "exchange/cosmo_entry.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "fixtures_lzexe.h"
#include "fixtures_midi.h"
#include "music/imf_song.h"
#include "music/midi_export.h"
#include "music/midi_import.h"
#include "music/song_bytes.h"
#include "support/program_run.h"
#include "support/song_archives.h"

namespace {

using FileSet = std::map<std::string, Bytes>;

// The files of a folder (not below it), without the harness's dot files.
FileSet filesIn(const std::string& folder) {
  FileSet files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& f : std::filesystem::directory_iterator(folder)) {
    const std::string name = f.path().filename().string();
    if (!f.is_regular_file() || name[0] == '.') continue;
    std::FILE* in = std::fopen(f.path().c_str(), "rb");
    Bytes content;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) content.append(buf, n);
    std::fclose(in);
    files[name] = content;
  }
  return files;
}

// The files that are new or changed in `after`.
FileSet changedFiles(const FileSet& before, const FileSet& after) {
  FileSet changed;
  for (const auto& [name, content] : after) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != content) changed[name] = content;
  }
  return changed;
}

std::vector<std::string> namesOf(const FileSet& files) {
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.first);
  return names;
}

void expectSameFiles(const FileSet& editor, const FileSet& batch) {
  EXPECT_EQ(namesOf(batch), namesOf(editor));
  for (const auto& [name, content] : editor) {
    const auto b = batch.find(name);
    if (b != batch.end()) {
      EXPECT_TRUE(b->second == content) << name << " differs";
    }
  }
}

// A sound file set in GAME/ of a scratch folder.
struct Source {
  const char* what;
  const char* file;  // in GAME/
  std::function<void(const ScratchFolder&)> make;
};

void makeDemo(const ScratchFolder& dir) {
  const std::string cmd = std::string(OMBRELIX_MKDEMO) + " " + dir.file("GAME");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

const Source kSources[] = {
    {"the Keen 4 demo", "AUDIO.CK4", makeDemo},
    {"the Keen 1 demo", "SOUNDS.CK1", makeDemo},
    {"header and dictionary only in the executable", "AUDIO.CK4",
     [](const ScratchFolder& dir) {
       const AudiotFiles f = buildKeen4Demo();
       dir.write("GAME/AUDIO.CK4", f.data);
       dir.write("GAME/KEEN4E.EXE", buildFixtureExecutable(f.header, f.dictionary, 4));
     }},
    {"Wolfenstein 3-D data, whose songs are .WLF files", "AUDIOT.WL3",
     [](const ScratchFolder& dir) {
       const AudiotFiles f = buildKeen4Demo();
       dir.write("GAME/AUDIOT.WL3", f.data);
       dir.write("GAME/AUDIOHED.WL3", f.header);
       dir.write("GAME/AUDIODCT.WL3", f.dictionary);
     }},
    {"header and dictionary in an LZEXE-packed executable", "AUDIO.CK4",
     [](const ScratchFolder& dir) {
       const AudiotFiles f = buildKeen4Demo();
       MzProgram program;
       program.image = buildFixtureExecutable(f.header, f.dictionary, 4);
       dir.write("GAME/AUDIO.CK4", f.data);
       dir.write("GAME/KEEN4E.EXE", packLzexe(buildMzExecutable(program), LzexeVersion::V091));
     }},
    {"Wolfenstein 3-D shareware data under a Keen 1-3 extension", "AUDIOT.WL1",
     [](const ScratchFolder& dir) {
       const AudiotFiles f = buildPlainAudio(keen4DemoChunks());
       dir.write("GAME/AUDIOT.WL1", f.data);
       dir.write("GAME/AUDIOHED.WL1", f.header);
     }},
    {"uncompressed Bio Menace data", "AUDIO.BM1",
     [](const ScratchFolder& dir) {
       const AudiotFiles f = buildPlainAudio(keen4DemoChunks());
       dir.write("GAME/AUDIO.BM1", f.data);
       dir.write("GAME/AUDIOHED.BM1", f.header);
     }},
};

// The entry and song counts `ombrelix-batch info` gives for a file.
struct EntryCounts {
  int entries = 0;
  int songs = 0;
};
EntryCounts countsOf(const ScratchFolder& dir, const std::string& file) {
  const BatchRunResult info = dir.runBatch({"info", file});
  EXPECT_EQ(info.exitStatus, 0) << info.stdErr;
  EntryCounts counts;
  const size_t at = info.stdOut.find("entries: ");
  if (at == std::string::npos) return counts;
  counts.entries = std::atoi(info.stdOut.c_str() + at + 9);
  const size_t songs = info.stdOut.find("song ", at);
  if (songs != std::string::npos) counts.songs = std::atoi(info.stdOut.c_str() + songs + 5);
  return counts;
}

TEST(BatchMatchesEditor, ExportAndRebuildInEveryFormat) {
  const struct {
    const char* key;
    const char* format;
  } formats[] = {{"R", "raw"}, {"W", "wave"}, {"B", "bitmap"}};
  for (const Source& source : kSources) {
    for (const auto& format : formats) {
      SCOPED_TRACE(std::string(source.what) + ", " + format.format);
      ScratchFolder dir;
      source.make(dir);
      const std::string file = source.file, stem = file.substr(0, file.find('.'));
      const RunResult exported = dir.run({"GAME\\" + file}, std::string("E\n") + format.key + "\nEsc\n");
      ASSERT_EQ(exported.exitStatus, 0) << exported.stdErr;
      const BatchRunResult batch = dir.runBatch({"export", "GAME/" + file, "OUT", "--format", format.format});
      ASSERT_EQ(batch.exitStatus, 0) << batch.stdErr;
      EXPECT_EQ(batch.stdOut + batch.stdErr, "");
      const FileSet editorExport = filesIn(dir.file("GAME/" + stem));
      ASSERT_GT(editorExport.size(), 2u);
      expectSameFiles(editorExport, filesIn(dir.file("OUT")));

      const BatchRunResult batchRebuild = dir.runBatch({"rebuild", "GAME/" + stem + "/LIST.TXT", "REBUILT"});
      ASSERT_EQ(batchRebuild.exitStatus, 0) << batchRebuild.stdErr;
      FileSet batchFiles = filesIn(dir.file("REBUILT"));
      // The editor saves a rebuild beside the export folder, over the sound
      // file there after a yes.
      bool replaces = false;
      for (const auto& entry : batchFiles) {
        const std::string& name = entry.first;
        if (name.rfind("AUDIOHED", 0) != 0 && name.rfind("AUDIODCT", 0) != 0 && name != "PATCH.TXT")
          replaces = replaces || dir.exists("GAME/" + name);
      }
      const FileSet before = filesIn(dir.file("GAME"));
      const RunResult rebuilt = dir.run({"GAME\\" + stem}, replaces ? "> y\nx\n" : "x\n");
      ASSERT_EQ(rebuilt.exitStatus, 0) << rebuilt.stdErr;
      const FileSet after = filesIn(dir.file("GAME"));
      // (A rebuild may give back the file there byte for byte.)
      // The copies of the game's own files it replaced (FILE.orig) aside.
      for (const auto& entry : changedFiles(before, after))
        EXPECT_TRUE(batchFiles.count(entry.first) || endsWith(entry.first, ".orig")) << entry.first;
      // Where the game folder keeps its dictionary only in the executable, the
      // batch writes a copy of it beside the rebuilt file, which reopens with it.
      if (batchFiles.count("AUDIODCT.CK4") && !after.count("AUDIODCT.CK4")) {
        EXPECT_TRUE(batchFiles.at("AUDIODCT.CK4") == buildKeen4Demo().dictionary);
        EXPECT_EQ(countsOf(dir, "REBUILT/AUDIO.CK4").entries, countsOf(dir, "GAME/AUDIO.CK4").entries);
        batchFiles.erase("AUDIODCT.CK4");
      }
      FileSet editorSave;
      for (const auto& entry : batchFiles)
        if (after.count(entry.first)) editorSave[entry.first] = after.at(entry.first);
      ASSERT_FALSE(editorSave.empty());
      expectSameFiles(editorSave, batchFiles);
    }
  }
}


TEST(BatchMatchesEditor, RecordingsOfOneEntryAndOfAll) {
  for (const Source& source : kSources) {
    SCOPED_TRACE(source.what);
    ScratchFolder dir;
    source.make(dir);
    const std::string file = source.file, stem = file.substr(0, file.find('.'));
    const int last = countsOf(dir, "GAME/" + file).entries - 1;
    // L on the third row and on the last (a song where the file has songs),
    // then the export of all as recordings.
    const RunResult editor = dir.run({"GAME\\" + file}, "Down\nDown\nL\n> THIRD\nEnd\nL\n> LAST\nE\nL\nEsc\n");
    ASSERT_EQ(editor.exitStatus, 0) << editor.stdErr;
    for (const auto& [index, name] : {std::pair{2, std::string("THIRD")}, {last, std::string("LAST")}}) {
      const BatchRunResult batch = dir.runBatch({"render", "GAME/" + file, std::to_string(index), "B" + name + ".WAV"});
      ASSERT_EQ(batch.exitStatus, 0) << batch.stdErr;
      EXPECT_EQ(batch.stdOut + batch.stdErr, "");
      EXPECT_TRUE(dir.read("B" + name + ".WAV") == dir.read(name + ".WAV")) << name;
    }
    const BatchRunResult all = dir.runBatch({"render", "GAME/" + file, "--all", "OUT"});
    ASSERT_EQ(all.exitStatus, 0) << all.stdErr;
    EXPECT_EQ(all.stdOut + all.stdErr, "");
    const FileSet editorAll = filesIn(dir.file("GAME/" + stem));
    ASSERT_GT(editorAll.size(), 2u);
    expectSameFiles(editorAll, filesIn(dir.file("OUT")));
  }
}

TEST(BatchMatchesEditor, SongsAsMidiFiles) {
  // The songs of the sound files, by their index.
  for (const Source& source : kSources) {
    ScratchFolder dir;
    source.make(dir);
    const std::string file = source.file;
    const EntryCounts counts = countsOf(dir, "GAME/" + file);
    if (counts.songs == 0) continue;
    SCOPED_TRACE(source.what);
    const RunResult editor = dir.run({"GAME\\" + file}, "End\nEnter\n7\n> SONG\nEsc\nEsc\n");
    ASSERT_EQ(editor.exitStatus, 0) << editor.stdErr;
    const BatchRunResult batch =
        dir.runBatch({"midi", "GAME/" + file, std::to_string(counts.entries - 1), "OUT.MID"});
    ASSERT_EQ(batch.exitStatus, 0) << batch.stdErr;
    EXPECT_EQ(batch.stdOut + batch.stdErr, "");
    ASSERT_TRUE(dir.exists("SONG.MID"));
    EXPECT_TRUE(dir.read("OUT.MID") == dir.read("SONG.MID"));
  }
  // Song files on their own, at the tempo the editor plays them at.
  const Bytes records = noteRecords(6, 140);
  const struct {
    const char* what;
    const char* file;
    Bytes data;
    const char* beside;  // a file of the game in the song's folder
    int tempo;
  } lone[] = {
      {"an IMF song", "SONG.IMF", withLengthWord(records), "", 560},
      {"a .WLF song", "song.wlf", withLengthWord(records), "", 700},
      {"a song beside Duke Nukem II", "SONG.IMF", recordsOf({{0, 0, 0}}) + records, "NUKEM2.EXE", 280},
      {"a song beside Duke Nukem II's unpacked header", "CALM.IMF", recordsOf({{0, 0, 0}}) + records, "AUDIOHED.MNI",
       280},
      {"a song by its content", "MTUNE.MNI", recordsOf({{0, 0, 0}}) + records, "", 560},
  };
  for (const auto& c : lone) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    dir.write(c.file, c.data);
    if (*c.beside) dir.write(c.beside, "MZ");
    const RunResult editor = dir.run({c.file}, "7\n> SONG\nEsc\n");
    ASSERT_EQ(editor.exitStatus, 0) << editor.stdErr;
    const BatchRunResult batch = dir.runBatch({"midi", c.file, "OUT.MID"});
    ASSERT_EQ(batch.exitStatus, 0) << batch.stdErr;
    EXPECT_TRUE(dir.read("OUT.MID") == dir.read("SONG.MID"));
    EXPECT_TRUE(dir.read("OUT.MID") == convertImfToMidi(records, c.tempo));
  }
}

TEST(BatchRender, LoneSongsAtTheTempoOfTheirFolderOrTheRateGiven) {
  // 2800 ticks: 10 s at 280, 5 s at 560, 4 s at 700.
  const Bytes records = noteRecords(100, 28);
  const struct {
    const char* what;
    const char* file;
    const char* beside;
    std::vector<std::string> rate;
    int tempo;
  } cases[] = {
      {"an IMF song", "SONG.IMF", "", {}, 560},
      {"a .WLF song", "SONG.WLF", "", {}, 700},
      {"beside Duke Nukem II's unpacked header", "CALM.IMF", "AUDIOHED.MNI", {}, 280},
      {"beside Duke Nukem II's unpacked data", "CALM.IMF", "AUDIOT.MNI", {}, 280},
      {"the rate given", "SONG.IMF", "", {"--rate", "700"}, 700},
      {"the rate given beside Duke Nukem II", "CALM.IMF", "AUDIOHED.MNI", {"--rate=560"}, 560},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    dir.write(c.file, recordsOf({{0, 0, 0}}) + records);
    if (*c.beside) dir.write(c.beside, Bytes(16, '\0'));
    std::vector<std::string> render = {"render", c.file, "OUT.WAV"}, midi = {"midi", c.file, "OUT.MID"};
    render.insert(render.end(), c.rate.begin(), c.rate.end());
    midi.insert(midi.end(), c.rate.begin(), c.rate.end());
    const BatchRunResult rendered = dir.runBatch(render);
    ASSERT_EQ(rendered.exitStatus, 0) << rendered.stdErr;
    EXPECT_EQ(wavSamples(dir.read("OUT.WAV")).size(), tickStartSample(2800, static_cast<uint64_t>(c.tempo)));
    const BatchRunResult converted = dir.runBatch(midi);
    ASSERT_EQ(converted.exitStatus, 0) << converted.stdErr;
    EXPECT_TRUE(dir.read("OUT.MID") == convertImfToMidi(records, c.tempo));
  }
  // Another rate is refused, by every command that takes a song.
  ScratchFolder dir;
  dir.write("SONG.IMF", withLengthWord(records));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"render", "SONG.IMF", "OUT.WAV", "--rate", "600"}, {"midi", "SONG.IMF", "OUT.MID", "--rate", "600"}}) {
    const BatchRunResult r = dir.runBatch(args);
    EXPECT_EQ(r.exitStatus, 1) << args[0];
    EXPECT_EQ(r.stdErr, "ombrelix-batch: Unknown rate 600 (280, 560 or 700 ticks a second)\n") << args[0];
  }
}

TEST(BatchMatchesEditor, MidiFilesAsSongs) {
  const Bytes midi = midiScaleSong(24);
  for (const Source& source : kSources) {
    ScratchFolder dir;
    source.make(dir);
    const std::string file = source.file;
    if (countsOf(dir, "GAME/" + file).songs == 0) continue;
    SCOPED_TRACE(source.what);
    // I reads the file from the folder of the opened one.
    dir.write("GAME/SCALE.MID", midi);
    const RunResult editor = dir.run({"GAME\\" + file}, "I\n> SCALE.MID\nx\nEnd\nV\nR\n> SONG\nEsc\n> y\n");
    ASSERT_EQ(editor.exitStatus, 0) << editor.stdErr;
    // The song export names the song after the game's tempo: the same name
    // gives the batch that tempo.
    const std::string extension = dir.exists("SONG.WLF") ? ".WLF" : ".IMF";
    ASSERT_TRUE(dir.exists("SONG" + extension));
    const BatchRunResult batch = dir.runBatch({"midi2imf", "GAME/SCALE.MID", "OUT" + extension});
    ASSERT_EQ(batch.exitStatus, 0) << batch.stdErr;
    EXPECT_EQ(batch.stdOut, "MIDI: 8 notes on 8 voices, 0 dropped for lack of voices, 4.5 seconds.\n");
    EXPECT_TRUE(dir.read("OUT" + extension) == dir.read("SONG" + extension));
  }
}

TEST(BatchMidiToImf, RateAndTypeFromTheOptionsOrWhereTheSongGoes) {
  const Bytes midi = midiScaleSong(24);
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool dukeNukem2;
    int rate;
    bool bare;
  } cases[] = {
      {"the Keen rate", {"tunes/SCALE.MID", "OUT.IMF"}, false, 560, false},
      {"a .WLF name", {"tunes/SCALE.MID", "OUT.wlf"}, false, 700, false},
      {"beside Duke Nukem II", {"tunes/SCALE.MID", "OUT.IMF"}, true, 280, true},
      {"the rate given", {"tunes/SCALE.MID", "OUT.WLF", "--rate", "560"}, false, 560, false},
      {"Duke Nukem II's rate", {"tunes/SCALE.MID", "OUT.IMF", "--rate=280"}, false, 280, true},
      {"type 1 at 280", {"tunes/SCALE.MID", "OUT.IMF", "--rate", "280", "--type", "1"}, false, 280, false},
      {"Cosmo's type 0", {"tunes/SCALE.MID", "OUT.IMF", "--type", "0"}, false, 560, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    dir.write("tunes/SCALE.MID", midi);
    if (c.dukeNukem2) dir.write("NUKEM2.CMP", "x");
    std::vector<std::string> args = {"midi2imf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const BatchRunResult r = dir.runBatch(args);
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    // The tag names the MIDI file without its folder.
    const MidiImportOptions options = midiImportOptionsFor("SCALE.MID", c.rate, c.bare);
    EXPECT_TRUE(dir.read(c.args[1]) == importedSongData(convertMidiToImf(midi, options), options));
  }
}

// An archive as a game ships it: a 4000-byte directory with a member of
// size 0 among the others, members end to end behind it.
Bytes shippedArchive() {
  const Bytes dir = rawEntry("A.MNI", 4000, 3) + rawEntry("EMPTY.MNI", 4003, 0) + rawEntry("b.mni", 4003, 2);
  return fullDirectory(dir) + "abcde";
}

// An archive of the games' shape around the entries of slot 1 on.
Bytes archiveWithSlots(const Bytes& entries) { return fullDirectory(rawEntry("A.MNI", 4000, 3) + entries) + "abcde"; }

TEST(BatchMatchesEditor, UnpackAndPack) {
  const struct {
    const char* what;
    const char* archive;
    std::function<void(const ScratchFolder&)> make;
    std::string warnings;
  } cases[] = {
      {"the demo archive", "COSMO1.VOL", makeDemo, ""},
      {"a shipped archive with an empty member", "COSMO2.VOL",
       [](const ScratchFolder& dir) { dir.write("GAME/COSMO2.VOL", shippedArchive()); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    c.make(dir);
    const std::string archive = c.archive;
    const FileSet before = filesIn(dir.file("GAME"));
    const RunResult unpacked = dir.run({"GAME\\" + archive}, "x\n");
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.stdErr;
    const BatchRunResult batch = dir.runBatch({"unpack", "GAME/" + archive, "OUT"});
    ASSERT_EQ(batch.exitStatus, 0) << batch.stdErr;
    EXPECT_EQ(batch.stdErr, c.warnings);
    const FileSet editorFiles = changedFiles(before, filesIn(dir.file("GAME")));
    ASSERT_TRUE(editorFiles.count(archive + ".TXT"));
    expectSameFiles(editorFiles, filesIn(dir.file("OUT")));

    const RunResult packed = dir.run({"GAME\\" + archive + ".TXT"}, "x\n");
    ASSERT_EQ(packed.exitStatus, 0) << packed.stdErr;
    const BatchRunResult batchPack = dir.runBatch({"pack", "OUT/" + archive + ".TXT", "PACKED.VOL"});
    ASSERT_EQ(batchPack.exitStatus, 0) << batchPack.stdErr;
    EXPECT_TRUE(dir.read("PACKED.VOL") == dir.read("GAME/" + archive));
  }
}

TEST(BatchInfo, GameTypeCountsAndEveryEntry) {
  ScratchFolder dir;
  const Bytes inst = bytesOf({0x21, 0x21, 0x1A, 0x00, 0xF0, 0xF4, 0x00, 0x0F, 0x00, 0x00, 0, 0, 0, 0, 0, 0});
  const AudiotFiles f = buildCompressedAudio({
      pcSoundChunk("\x20\x21", 7, Bytes("HOP\0", 4)),
      pcSoundChunk("\x30", 12, Bytes("A\"B\\\x81 c\0", 8)),
      adlibSoundChunk(inst, 4, "\x40\x41\x42\x43", 7, Bytes("HOP\0", 4)),
      adlibSoundChunk(inst, 2, "\x44", 9, ""),
      Bytes(),
      Bytes(),
      imfSongChunk(Bytes(8, '\x01'), "SONG", "A test song"),
  });
  dir.write("game/audio.ck5", f.data);
  dir.write("game/AUDIOHED.CK5", f.header);
  dir.write("game/AUDIODCT.CK5", f.dictionary);
  // The header given in place of the data file opens the data file, as in the editor.
  const BatchRunResult r = dir.runBatch({"info", "game/audiohed.ck5"});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.stdErr, "");
  EXPECT_EQ(r.stdOut,
            "file:    game/audio.ck5\n"  // the data file as it is named on the disk
            "game:    5 KEEN5E (.CK5)\n"
            "type:    3 (AUDIOT data, Huffman-compressed)\n"
            "entries: 7 (pc 2, adlib 2, reserved 2, song 1)\n"
            "index kind     priority name                   length\n"
            "    0 pc              7 \"HOP\"                  3\n"
            "    1 pc             12 \"A\\\"B\\\\\\x81 c\"         2\n"
            "    2 adlib           7 \"HOP\"                  5\n"
            "    3 adlib           9 \"\"                     2\n"
            "    4 reserved        - \"<EMPTY>\"              0\n"
            "    5 reserved        - \"<EMPTY>\"              0\n"
            "    6 song            - \"[IMF SONG]\"           98\n");

  // A Keen 1-3 file holds PC speaker sounds only, also past its first empty one.
  dir.write("SOUNDS.CK2",
            buildSndFile({{Bytes("\x10\x00\xFF\xFF", 4), 3, "ONE"}, {"", 0, ""}, {Bytes("\xFF\xFF", 2), 1, "X"}}));
  const BatchRunResult snd = dir.runBatch({"info", "SOUNDS.CK2"});
  ASSERT_EQ(snd.exitStatus, 0) << snd.stdErr;
  EXPECT_EQ(snd.stdOut,
            "file:    SOUNDS.CK2\n"
            "game:    2 KEEN2 (.CK2)\n"
            "type:    1 (Keen 1-3 SND file)\n"
            "entries: 3 (pc 3, adlib 0, reserved 0, song 0)\n"
            "index kind     priority name                   length\n"
            "    0 pc              3 \"ONE\"                  4\n"
            "    1 pc              0 \"\"                     0\n"
            "    2 pc              1 \"X\"                    2\n");

  // A file of Keen 4's shape: the game's names where the file has none.
  const AudiotFiles keen4 = buildCompressedAudio(keen4ShapedChunks());
  dir.write("K4/AUDIO.CK4", keen4.data);
  dir.write("K4/AUDIOHED.CK4", keen4.header);
  dir.write("K4/AUDIODCT.CK4", keen4.dictionary);
  const BatchRunResult named = dir.runBatch({"info", "K4/AUDIO.CK4"});
  ASSERT_EQ(named.exitStatus, 0) << named.stdErr;
  const struct {
    const char* start;
    const char* name;
  } rows[] = {{"    2 pc ", "<JUMP>"},
              {"   54 adlib ", "<JUMP>"},
              {"  104 reserved ", "\"<EMPTY>\""},  // the file's placeholder: no game name for it
              {"  156 song ", "<SHADOWS>"}};
  for (const auto& row : rows) {
    const size_t at = named.stdOut.find(std::string("\n") + row.start);
    ASSERT_NE(at, std::string::npos) << row.start;
    const std::string line = named.stdOut.substr(at + 1, named.stdOut.find('\n', at + 1) - at - 1);
    EXPECT_NE(line.find(std::string(" ") + row.name + " "), std::string::npos) << line;
  }

  // A file whose extension is not its game row's: both are named.
  const std::string wolf = writeSongArchive(dir, SongGame::Wolfenstein, keen4DemoChunks());
  const BatchRunResult shared = dir.runBatch({"info", wolf});
  ASSERT_EQ(shared.exitStatus, 0) << shared.stdErr;
  EXPECT_NE(shared.stdOut.find("\ngame:    43 WOLF3D (.WL3; this file .WL6)\n"), std::string::npos) << shared.stdOut;

  // No layout recognised: the editor's table opens empty.
  dir.write("A.XYZ", Bytes("\x10\0\0\0zz", 6));
  const BatchRunResult none = dir.runBatch({"info", "A.XYZ"});
  ASSERT_EQ(none.exitStatus, 0) << none.stdErr;
  EXPECT_EQ(none.stdOut,
            "file:    A.XYZ\n"
            "game:    none\n"
            "type:    7 (no known header, shorter than its first number says)\n"
            "entries: 0 (pc 0, adlib 0, reserved 0, song 0)\n"
            "index kind     priority name                   length\n");
}

BatchRunOptions withEnv(const std::string& setting) {
  BatchRunOptions o;
  o.env = {setting};
  return o;
}
BatchRunOptions withFileSizeLimit(long bytes) {
  BatchRunOptions o;
  o.fileSizeLimit = bytes;
  return o;
}
BatchRunOptions withStdOut(const std::string& path) {
  BatchRunOptions o;
  o.stdOutPath = path;
  return o;
}

TEST(BatchErrors, OneLineNamingTheFileAndTheCauseAndNothingWritten) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::function<void(const ScratchFolder&)> make;
    std::string message;
    BatchRunOptions options;
  } cases[] = {
      {"a missing file", {"info", "GAME/NOPE.CK4"}, makeDemo, "GAME/NOPE.CK4: No such file or directory", {}},
      {"an empty file", {"info", "E.CK4"}, [](const ScratchFolder& d) { d.write("E.CK4", ""); },
       "E.CK4: The file is empty", {}},
      {"a folder", {"export", "GAME", "OUT"}, makeDemo, "GAME: Is a directory", {}},
      {"a game the table does not support", {"info", "A.SND"}, [](const ScratchFolder& d) { d.write("A.SND", "x"); },
       "A.SND: The sound files of this game (CC1) are not supported yet", {}},
      {"an archive for unpack", {"info", "GAME/COSMO1.VOL"}, makeDemo,
       "GAME/COSMO1.VOL: A COSMO-type archive: `ombrelix-batch unpack` takes it apart", {}},
      {"a song under a name that does not say so", {"export", "MTUNE.MNI", "OUT"},
       [](const ScratchFolder& d) { d.write("MTUNE.MNI", parseSong(keen4DemoChunks().back()).songRecords); },
       "MTUNE.MNI: An IMF song, not a sound file", {}},
      {"no data for a plain layout", {"export", "A.XYZ", "OUT"},
       [](const ScratchFolder& d) { d.write("A.XYZ", Bytes("\x10\0\0\0zz", 6)); },
       "A.XYZ: No sound layout recognised (archive type 7)", {}},
      {"the executable the editor would ask for", {"export", "K/AUDIO.CK4", "OUT"},
       [](const ScratchFolder& d) { d.write("K/AUDIO.CK4", buildKeen4Demo().data); },
       "K/KEEN4E.EXE: Not found; it holds AUDIODCT.CK4, which is not beside AUDIO.CK4 (--exe names another "
       "executable)", {}},
      {"an executable named that is missing", {"info", "K/AUDIO.CK4", "--exe", "K/OTHER.EXE"},
       [](const ScratchFolder& d) { d.write("K/AUDIO.CK4", buildKeen4Demo().data); },
       "K/OTHER.EXE: No such file or directory", {}},
      {"a header of no whole offsets", {"info", "K/AUDIO.CK4"},
       [](const ScratchFolder& d) {
         const AudiotFiles f = buildKeen4Demo();
         d.write("K/AUDIO.CK4", f.data);
         d.write("K/AUDIODCT.CK4", f.dictionary);
         d.write("K/AUDIOHED.CK4", f.header.substr(0, 9));
       },
       "K/AUDIOHED.CK4: The audio header is not a whole number of 4-byte sound offsets", {}},
      {"an executable without the header", {"info", "K/AUDIO.CK4"},
       [](const ScratchFolder& d) {
         const AudiotFiles f = buildKeen4Demo();
         d.write("K/AUDIO.CK4", f.data);
         d.write("K/AUDIODCT.CK4", f.dictionary);
         d.write("K/KEEN4E.EXE", buildFixtureExecutable("", f.dictionary, 4));
       },
       "K/KEEN4E.EXE: No audio header found in the executable (an LZEXE-packed one must be unpacked first)", {}},
      {"an SND file of more sounds than fit", {"info", "SOUNDS.CK1"},
       [](const ScratchFolder& d) { d.write("SOUNDS.CK1", Bytes("SND\0\x10\0\xF4\x01", 8) + Bytes(8, '\0')); },
       "SOUNDS.CK1: The file lists 500 sounds; at most 399 fit", {}},
      {"a file where the folder should be", {"export", "GAME/AUDIO.CK4", "GAME/SOUNDS.CK1"}, makeDemo,
       "GAME/SOUNDS.CK1: Not a directory", {}},
      {"a write that fails", {"export", "GAME/AUDIO.CK4", "OUT"}, makeDemo, "OUT/SOUND000.CK4: Input/output error",
       withEnv("OMBRELIX_FAIL_WRITE=4")},
      {"a file size limit", {"export", "GAME/AUDIO.CK4", "OUT", "--format=wave"}, makeDemo,
       "OUT/SOUND000.WAV: File too large", withFileSizeLimit(4096)},
      {"a full standard output", {"info", "GAME/AUDIO.CK4"}, makeDemo, "standard output: No space left on device",
       withStdOut("/dev/full")},
      {"a list without sections", {"rebuild", "L/LIST.TXT", "OUT"},
       [](const ScratchFolder& d) { d.write("L/LIST.TXT", "   0: 'A.CK4' 1 \r\n"); },
       "L/LIST.TXT: Not a list file of an export (no section line starting with ~)", {}},
      {"a list without LIST.DAT", {"rebuild", "L", "OUT"},
       [](const ScratchFolder& d) { d.write("L/LIST.TXT", "\r\n~PC Speaker sounds:\r\n"); },
       "L/LIST.DAT: No such file or directory", {}},
      {"a listed file that is missing", {"rebuild", "L/LIST.TXT", "OUT"},
       [](const ScratchFolder& d) {
         d.write("L/LIST.TXT", "\r\n~PC Speaker sounds:\r\n   0: 'SOUND000.CK4' 5 \r\n");
         d.write("L/LIST.DAT", bytesOf({4, 3, 1, 0, 0xFF, 0xFF}));
       },
       "L/SOUND000.CK4: No such file or directory", {}},
      {"a COSMO list naming a file outside its folder", {"pack", "L/X.VOL.TXT", "OUT.VOL"},
       [](const ScratchFolder& d) {
         d.write("UP.TXT", "secret");
         d.write("L/X.VOL.TXT", "::\r\n\r\n../UP.TXT\r\n");
       },
       "L/X.VOL.TXT: The member name ../UP.TXT is not a plain file name inside the list's folder", {}},
      {"a COSMO list member that is a symbolic link", {"pack", "L/X.VOL.TXT", "OUT.VOL"},
       [](const ScratchFolder& d) {
         d.write("UP.TXT", "secret");
         d.write("L/X.VOL.TXT", "::\r\n\r\nLINK.MNI\r\n");
         ASSERT_EQ(::symlink("../UP.TXT", d.file("L/LINK.MNI").c_str()), 0);
       },
       "L/LINK.MNI: Not a regular file: it is a symbolic link", {}},
      {"a COSMO list member that is a FIFO", {"pack", "L/X.VOL.TXT", "OUT.VOL"},
       [](const ScratchFolder& d) {
         d.write("L/X.VOL.TXT", "::\r\n\r\nPIPE.MNI\r\n");
         ASSERT_EQ(::mkfifo(d.file("L/PIPE.MNI").c_str(), 0600), 0);
       },
       "L/PIPE.MNI: Not a regular file: it is a FIFO (named pipe)", {}},
      {"a COSMO archive packed onto a folder", {"pack", "L/X.VOL.TXT", "."},
       [](const ScratchFolder& d) {
         d.write("L/A.MNI", "a");
         d.write("L/X.VOL.TXT", "::\r\n\r\nA.MNI\r\n");
       },
       ".: Is a directory", {}},
      {"a file that is no archive", {"unpack", "GAME/AUDIO.CK4", "OUT"}, makeDemo,
       "GAME/AUDIO.CK4: Not a COSMO-type archive: it is shorter than the 4000-byte directory such an archive "
       "starts with", {}},
      {"an archive whose first member is not behind its directory", {"unpack", "V/X.VOL", "OUT"},
       [](const ScratchFolder& d) { d.write("V/X.VOL", rawEntry("A.MNI", 180, 3) + Bytes(4000, '\0')); },
       "V/X.VOL: Not a COSMO-type archive: its first member starts at offset 180 instead of right after the "
       "4000-byte directory", {}},
      {"an archive member past the end", {"unpack", "V/X.VOL", "OUT"},
       [](const ScratchFolder& d) { d.write("V/X.VOL", archiveWithSlots(rawEntry("B.MNI", 4003, 3))); },
       "V/X.VOL: Not a COSMO-type archive: the member of directory slot 1 lies outside the file", {}},
      {"an archive member named with control bytes", {"unpack", "V/X.VOL", "OUT"},
       [](const ScratchFolder& d) { d.write("V/X.VOL", archiveWithSlots(rawEntry("\x1b]0;pwn\x07", 4003, 2))); },
       "V/X.VOL: The member name \"\\x1b]0;pwn\\x07\" (directory slot 1) is not a plain file name (no control "
       "bytes, folders, drives or \"..\")", {}},
      {"an archive member up a folder", {"unpack", "V/X.VOL", "OUT"},
       [](const ScratchFolder& d) { d.write("V/X.VOL", archiveWithSlots(rawEntry("../evil", 4003, 2))); },
       "V/X.VOL: The member name \"../evil\" (directory slot 1) is not a plain file name (no control bytes, "
       "folders, drives or \"..\")", {}},
      {"an archive member named as the list file", {"unpack", "V/A.VOL", "OUT"},
       [](const ScratchFolder& d) { d.write("V/A.VOL", archiveWithSlots(rawEntry("a.vol.txt", 4003, 2))); },
       "V/A.VOL: The member name \"a.vol.txt\" (directory slot 1) is the name of the list file the unpacking "
       "writes", {}},
      {"an archive member named as the archive", {"unpack", "V/A.VOL", "OUT"},
       [](const ScratchFolder& d) { d.write("V/A.VOL", archiveWithSlots(rawEntry("A.VOL", 4003, 2))); },
       "V/A.VOL: The member name \"A.VOL\" (directory slot 1) is the name of the archive itself", {}},
      {"two archive members of one name", {"unpack", "V/X.VOL", "OUT"},
       [](const ScratchFolder& d) { d.write("V/X.VOL", archiveWithSlots(rawEntry("a.mni", 4003, 2))); },
       "V/X.VOL: The member name \"a.mni\" (directory slot 1) is also the name of directory slot 0 (names are "
       "compared without regard to case)", {}},
      {"a control byte in a path", {"info", "GAME/\x1b[2J.CK4"}, nullptr,
       "GAME/\\x1b[2J.CK4: No such file or directory", {}},
      {"an executable named that is not needed and missing", {"info", "GAME/AUDIO.CK4", "--exe", "NOPE.EXE"},
       makeDemo, "NOPE.EXE: No such file or directory", {}},
      {"an executable named that is a folder", {"export", "GAME/AUDIO.CK4", "OUT", "--exe", "GAME"}, makeDemo,
       "GAME: Is a directory", {}},
      {"a recording onto a folder", {"render", "GAME/AUDIO.CK4", "1", "."}, makeDemo, ".: Is a directory", {}},
      {"a recording onto the folder above", {"render", "GAME/AUDIO.CK4", "1", "GAME/.."}, makeDemo,
       "GAME/..: Is a directory", {}},
      {"a MIDI file onto a folder", {"midi", "GAME/AUDIO.CK4", "18", "GAME/."}, makeDemo, "GAME/.: Is a directory",
       {}},
      {"a song onto a folder", {"midi2imf", "A.MID", "."}, [](const ScratchFolder& d) { d.write("A.MID", midiScaleSong(0)); },
       ".: Is a directory", {}},
      {"the version with arguments", {"--version", "extra"}, nullptr,
       "--version takes no arguments (ombrelix-batch COMMAND --help explains one command)", {}},
      {"the help with arguments", {"--help", "info"}, nullptr,
       "--help takes no arguments (ombrelix-batch COMMAND --help explains one command)", {}},
      {"a COSMO list member that is empty", {"pack", "L/X.VOL.TXT", "OUT.VOL"},
       [](const ScratchFolder& d) {
         d.write("L/E.MNI", "");
         d.write("L/X.VOL.TXT", "::\r\n\r\nE.MNI\r\n");
       },
       "L/E.MNI: The file is empty", {}},
      {"a song of an entry that is no song", {"midi", "GAME/AUDIO.CK4", "3", "OUT.MID"}, makeDemo,
       "GAME/AUDIO.CK4: Entry 3 is not a song (the songs are entries 18 to 19)", {}},
      {"a song of a file without songs", {"midi", "GAME/SOUNDS.CK1", "0", "OUT.MID"}, makeDemo,
       "GAME/SOUNDS.CK1: Entry 0 is not a song (the file holds no songs)", {}},
      {"an index beyond the entries", {"midi", "GAME/AUDIO.CK4", "20", "OUT.MID"}, makeDemo,
       "GAME/AUDIO.CK4: No entry 20 (the entries are 0 to 19; `ombrelix-batch info` lists them)", {}},
      {"an index that is no number", {"render", "GAME/AUDIO.CK4", "-1", "OUT.WAV"}, makeDemo,
       "GAME/AUDIO.CK4: No entry -1 (the entries are 0 to 19; `ombrelix-batch info` lists them)", {}},
      {"a sound file without an index", {"midi", "GAME/AUDIO.CK4", "OUT.MID"}, makeDemo,
       "GAME/AUDIO.CK4: Not a song file; for a sound file give the index of one of its songs (`ombrelix-batch info` "
       "lists them)", {}},
      {"a song without records", {"midi", "GAME/SONG.IMF", "OUT.MID"},
       [](const ScratchFolder& d) { d.write("GAME/SONG.IMF", Bytes(2, '\0')); },
       "GAME/SONG.IMF: The song holds no song records", {}},
      {"a recording of a reserved entry", {"render", "GAME/AUDIO.CK4", "12", "OUT.WAV"}, makeDemo,
       "GAME/AUDIO.CK4: Entry 12 holds nothing to record (a reserved or empty entry)", {}},
      {"a recording of all with an index", {"render", "GAME/AUDIO.CK4", "1", "OUT", "--all"}, makeDemo,
       "Usage: ombrelix-batch render FILE INDEX OUT.WAV | SONG OUT.WAV | FILE --all DIR [--jobs N] [--exe EXE] "
       "[--rate 280|560|700]",
       {}},
      {"a recording without its index", {"render", "GAME/AUDIO.CK4", "OUT.WAV"}, makeDemo,
       "GAME/AUDIO.CK4: Not a song file; for a sound file give the index of one of its songs (`ombrelix-batch info` "
       "lists them)",
       {}},
      {"a MIDI file that is none", {"midi2imf", "A.MID", "OUT.IMF"},
       [](const ScratchFolder& d) { d.write("A.MID", "text"); }, "A.MID: This is not a MIDI file", {}},
      {"a MIDI file without notes", {"midi2imf", "A.MID", "OUT.IMF"},
       [](const ScratchFolder& d) { d.write("A.MID", midiFileOf(0, 96, {midiTrackBody({{0, midiTempo(400000)}})})); },
       "A.MID: This MIDI file holds no notes", {}},
      {"an unknown rate", {"midi2imf", "A.MID", "OUT.IMF", "--rate", "600"}, nullptr,
       "Unknown rate 600 (280, 560 or 700 ticks a second)", {}},
      {"an unknown song type", {"midi2imf", "A.MID", "OUT.IMF", "--type", "2"}, nullptr,
       "Unknown song type 2 (0 or 1)", {}},
      {"a MIDI file that cannot be written", {"midi2imf", "A.MID", "NOPE/OUT.IMF"},
       [](const ScratchFolder& d) { d.write("A.MID", midiScaleSong(0)); }, "NOPE/OUT.IMF: No such file or directory",
       {}},
      {"no command", {}, nullptr, "No command given (ombrelix-batch --help lists them)", {}},
      {"an unknown command", {"play", "X"}, nullptr, "No command play (ombrelix-batch --help lists them)", {}},
      {"an unknown option", {"info", "X", "--fast"}, nullptr,
       "Unknown option --fast (ombrelix-batch info --help lists its options)", {}},
      {"an option without its value", {"export", "X", "Y", "--format"}, nullptr,
       "--format needs a value (ombrelix-batch export --help lists its options)", {}},
      {"an unknown format", {"export", "X", "OUT", "--format", "mp3"}, nullptr,
       "Unknown format mp3 (raw, wave or bitmap)", {}},
      {"too few arguments", {"rebuild", "LIST.TXT"}, nullptr, "Usage: ombrelix-batch rebuild LIST.TXT OUTDIR [--exe EXE] [--uncompressed]", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    if (c.make) c.make(dir);
    const FileSet before = filesIn(dir.path());
    const BatchRunResult r = dir.runBatch(c.args, c.options);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.stdErr, "ombrelix-batch: " + c.message + "\n");
    EXPECT_EQ(r.stdOut, "");
    for (const char* out : {"OUT", "OUT.VOL", "OUT.MID", "OUT.WAV", "OUT.IMF"}) EXPECT_FALSE(dir.exists(out)) << out;
    EXPECT_TRUE(filesIn(dir.path()) == before);
  }
}

TEST(BatchErrors, AFailedExportLeavesTheOldFolderAsItWas) {
  ScratchFolder dir;
  makeDemo(dir);
  dir.write("OUT/LIST.TXT", "old list");
  dir.write("OUT/SOUND000.CK4", "old sound");
  const FileSet before = filesIn(dir.file("OUT"));
  for (const char* fault : {"OMBRELIX_FAIL_WRITE=5", "OMBRELIX_FAIL_RENAME=4"}) {
    SCOPED_TRACE(fault);
    const BatchRunResult r = dir.runBatch({"export", "GAME/AUDIO.CK4", "OUT"}, withEnv(fault));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.stdErr.find(": Input/output error\n"), std::string::npos) << r.stdErr;
    EXPECT_TRUE(filesIn(dir.file("OUT")) == before);
  }
}

TEST(CommandLines, HelpAndVersion) {
  ScratchFolder dir;
  const BatchRunResult help = dir.runBatch({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.stdOut.rfind("Usage: ombrelix-batch COMMAND ARGUMENTS...\n", 0), 0u) << help.stdOut;
  for (const BatchCommand& c : batchCommands()) {
    SCOPED_TRACE(c.name);
    const std::string usage = std::string(c.name) + " " + c.arguments;
    EXPECT_NE(help.stdOut.find("  " + usage + "\n      " + c.summary + "\n"), std::string::npos);
    // Help wins over the arguments, even wrong ones.
    const BatchRunResult own = dir.runBatch({c.name, "--bogus", "--help"});
    EXPECT_EQ(own.exitStatus, 0);
    EXPECT_EQ(own.stdOut, "Usage: ombrelix-batch " + usage + "\n" + c.help);
  }
  const BatchRunResult version = dir.runBatch({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.stdOut, std::string("ombrelix-batch ") + OMBRELIX_VERSION + "\n");

  // The editor answers both without opening a console (there is none here).
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const std::string cmd = std::string("cd ") + dir.path() +
                            " && env -u DISPLAY -u WAYLAND_DISPLAY -u OMBRELIX_KEYS " + OMBRELIX_BINARY + " " + option +
                            " </dev/null 2>&1";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << out;
    if (std::string(option) == "--version")
      EXPECT_EQ(out, std::string("ombrelix ") + OMBRELIX_VERSION + "\n");
    else
      EXPECT_EQ(out.rfind("Usage: ombrelix [FILE]\n", 0), 0u) << out;
  }
  EXPECT_TRUE(filesIn(dir.path()).empty());
}

// The output of `ldd` for a binary of the build.
std::string sharedLibraries(const std::string& binary) {
  std::FILE* p = ::popen(("ldd " + binary + " 2>&1").c_str(), "r");
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

TEST(BatchLinking, NoSdlAndNoConsole) {
  const std::string libraries = sharedLibraries(OMBRELIX_BATCH_BINARY);
  ASSERT_NE(libraries.find("libc.so"), std::string::npos) << "ldd (Debian package libc-bin) gave: " << libraries;
  EXPECT_EQ(libraries.find("libSDL"), std::string::npos) << libraries;
}

}  // namespace
