// ombrelix-batch dro, vgm, instrument and dro2imf against the editor's O
// export, the song editor's DRO and VGM exports and the I of a capture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "exchange/capture_import.h"
#include "exchange/capture_reader.h"
#include "exchange/dro_file.h"
#include "exchange/sbi_file.h"
#include "music/imf_song.h"
#include "music/song_bytes.h"
#include "support/program_run.h"
#include "support/song_archives.h"

namespace {

// Runs the generator named by OMBRELIX_MKDEMO through the shell to fill GAME in the scratch
// folder, where the tests expect AUDIO.CK4. It returns void because ASSERT_EQ leaves a function
// without a value; a failure ends this helper but not the test that called it.
void makeDemo(const ScratchFolder& dir) {
  const std::string cmd = std::string(OMBRELIX_MKDEMO) + " " + dir.file("GAME");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

TEST(BatchMatchesEditor, CapturesAndInstrumentsOfTheList) {
  ScratchFolder dir;
  makeDemo(dir);
  // Row 6 is the first AdLib sound, the last row a song; 8 and 9 in the
  // song editor export the song as the list's O does.
  const RunResult editor = dir.run({"GAME\\AUDIO.CK4"},
                                   "Down\nDown\nDown\nDown\nDown\nDown\nO\nD\n> ADL\nO\nV\n> ADL\nO\nI\n> INS\n"
                                   "End\nO\nD\n> SNG\nO\nV\n> SNG\nEnter\n8\n> EDIT\n9\n> EDIT\nEsc\nEsc\n");
  ASSERT_EQ(editor.exitStatus, 0) << editor.stdErr;
  // Each case pairs a batch command with the file the editor script wrote for the same entry.
  // Entry 19 is compared twice, with the list's export (SNG) and the song editor's (EDIT), so all
  // three must agree. OUT.DRO and OUT.VGM are reused, so a later case also needs the command to
  // replace an existing file.
  const struct {
    std::vector<std::string> args;
    const char* editorFile;
  } cases[] = {
      {{"dro", "GAME/AUDIO.CK4", "6", "OUT.DRO"}, "ADL.DRO"},
      {{"vgm", "GAME/AUDIO.CK4", "6", "OUT.VGM"}, "ADL.VGM"},
      {{"instrument", "GAME/AUDIO.CK4", "6", "OUT.SBI"}, "INS.SBI"},
      {{"dro", "GAME/AUDIO.CK4", "19", "OUT.DRO"}, "SNG.DRO"},
      {{"vgm", "GAME/AUDIO.CK4", "19", "OUT.VGM"}, "SNG.VGM"},
      {{"dro", "GAME/AUDIO.CK4", "19", "OUT.DRO"}, "EDIT.DRO"},
      {{"vgm", "GAME/AUDIO.CK4", "19", "OUT.VGM"}, "EDIT.VGM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.editorFile);
    const BatchRunResult batch = dir.runBatch(c.args);
    ASSERT_EQ(batch.exitStatus, 0) << batch.stdErr;
    // Joining both streams lets one check demand that the command prints nothing at all.
    EXPECT_EQ(batch.stdOut + batch.stdErr, "");
    // Tells an export the key script failed to produce apart from one with other bytes.
    ASSERT_TRUE(dir.exists(c.editorFile));
    // The last argument is the output path. EXPECT_TRUE on the comparison keeps the binary content
    // out of the failure message.
    EXPECT_TRUE(dir.read(c.args.back()) == dir.read(c.editorFile));
  }
  // The AdLib sound's capture names it and the game; the instrument is named after the sound.
  const VgmRead vgm = readVgm(dir.read("ADL.VGM"));
  ASSERT_TRUE(vgm.ok) << vgm.problem;
  EXPECT_EQ(vgm.gd3[0], "JUMP");
  EXPECT_EQ(vgm.gd3[2], "KEEN4E");
  EXPECT_EQ(readSbiFile(dir.read("INS.SBI")).value().name, "JUMP");
}

TEST(BatchMatchesEditor, ACaptureImportedAsASong) {
  const Bytes records = noteRecords(6, 140);
  ScratchFolder dir;
  dir.write("SONG.IMF", withLengthWord(records));
  // GAME has to exist before the next command writes TUNE.DRO into it.
  makeDemo(dir);
  const BatchRunResult dro = dir.runBatch({"dro", "SONG.IMF", "GAME/TUNE.DRO"});
  ASSERT_EQ(dro.exitStatus, 0) << dro.stdErr;
  // I reads the file from the folder of the opened one and, for a capture
  // of one short voice, asks whether it is an AdLib sound; V on the last song.
  const RunResult editor = dir.run({"GAME\\AUDIO.CK4"}, "I\n> TUNE.DRO\n> n\nx\nEnd\nV\nR\n> SONG\nEsc\n> y\n");
  ASSERT_EQ(editor.exitStatus, 0) << editor.stdErr;
  const BatchRunResult batch = dir.runBatch({"dro2imf", "GAME/TUNE.DRO", "OUT.IMF"});
  ASSERT_EQ(batch.exitStatus, 0) << batch.stdErr;
  // At the 560 ticks a second that a .IMF name stands for, 1.5 seconds are 840 ticks, which is 6
  // times 140, the arguments given to noteRecords.
  EXPECT_EQ(batch.stdOut, "DRO: 16 writes on 1 voice, 1.5 seconds.\n");
  // SONG.IMF is by now the editor's export, which took the place of the file written at the start.
  // That is why the original records are compared from memory below.
  EXPECT_TRUE(dir.read("OUT.IMF") == dir.read("SONG.IMF"));
  // The records of the song that was captured.
  EXPECT_TRUE(parseSong(dir.read("OUT.IMF")).songRecords == records);
  // The imported song takes the capture's file name as its own, padded to the fixed width of the
  // field.
  EXPECT_EQ(parseSong(dir.read("OUT.IMF")).songName, paddedTag("TUNE.DRO", kSongNameBytes));
}

TEST(BatchCaptures, RateAndTypeOfTheSongAndTheErrors) {
  // 0x31 is 0x11 with the key-on bit 0x20 added, so the note sounds for the 700 ticks between the
  // two writes to 0xB0.
  const Bytes records = recordsOf({{0xA0, 0x80, 0}, {0xB0, 0x31, 700}, {0xB0, 0x11, 0}});
  ScratchFolder dir;
  dir.write("SONG.WLF", withLengthWord(records));
  ASSERT_EQ(dir.runBatch({"dro", "SONG.WLF", "T.DRO"}).exitStatus, 0);
  // One second at 700 ticks, read at each rate.
  const struct {
    std::vector<std::string> args;
    // The delay expected after the key-on write: one second expressed in the rate that the
    // extension or --rate selects.
    int ticks;
    // Whether the output is expected without a length word, as the 280 rate gives it.
    bool bare;
  } rates[] = {{{"dro2imf", "T.DRO", "R.WLF"}, 700, false},
               {{"dro2imf", "T.DRO", "R.IMF"}, 560, false},
               {{"dro2imf", "T.DRO", "R280.IMF", "--rate", "280"}, 280, true}};
  for (const auto& c : rates) {
    SCOPED_TRACE(c.ticks);
    const BatchRunResult r = dir.runBatch(c.args);
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    const ImfSong song = parseSong(dir.read(c.args[2]));
    EXPECT_EQ(song.songType, c.bare ? SongType::Bare : SongType::LengthWord);
    // A bare song starts with one more record before the captured ones, so it is skipped before
    // the comparison.
    const Bytes got = c.bare ? song.songRecords.substr(kImfRecordBytes) : song.songRecords;
    EXPECT_TRUE(got == recordsOf({{0xA0, 0x80, 0}, {0xB0, 0x31, static_cast<int16_t>(c.ticks)}, {0xB0, 0x11, 0}}));
  }
  // The explicit length of 12 keeps the zero bytes, at the first of which a plain C string would
  // end. With ten more the file has 22 bytes, the right signature but an incomplete header.
  dir.write("BAD.DRO", Bytes("DBRAWOPL\x02\0\0\0", 12) + Bytes(10, '\0'));
  dir.write("NOT.DRO", "hello");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } errors[] = {
      {{"dro2imf", "BAD.DRO", "OUT.IMF"}, "BAD.DRO: The DRO file ends inside its header"},
      {{"dro2imf", "NOT.DRO", "OUT.IMF"},
       "NOT.DRO: This is not a DOSBox capture (DRO file): it does not start with DBRAWOPL"},
      {{"dro2imf", "T.DRO", "OUT.IMF", "--rate", "100"}, "Unknown rate 100 (560, 700 or 280 ticks a second)"},
      {{"instrument", "GAME/AUDIO.CK4", "0", "OUT.SBI"}, "GAME/AUDIO.CK4: Entry 0 is not an AdLib sound"},
      {{"instrument", "GAME/AUDIO.CK4", "18", "OUT.SBI"}, "GAME/AUDIO.CK4: Entry 18 is not an AdLib sound"},
      {{"dro", "GAME/AUDIO.CK4", "2", "OUT.DRO"}, "GAME/AUDIO.CK4: Entry 2 is neither a song nor an AdLib sound"},
      {{"vgm", "GAME/AUDIO.CK4", "13", "OUT.VGM"}, "GAME/AUDIO.CK4: Entry 13 is neither a song nor an AdLib sound"},
      {{"render", "GAME/AUDIO.CK4", "--all", "OUT", "--jobs", "0"}, "Unknown number of jobs 0 (1 to 1024)"},
  };
  // The cases on GAME/AUDIO.CK4 need a real archive, so that they fail on the entry or the option
  // and not on a file that cannot be opened.
  makeDemo(dir);
  for (const auto& c : errors) {
    SCOPED_TRACE(c.message);
    const BatchRunResult r = dir.runBatch(c.args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.stdErr, "ombrelix-batch: " + c.message + "\n");
    // These are all the output names used in the cases above; a refused command must leave none of
    // them behind, not even an empty file or folder.
    for (const char* out : {"OUT", "OUT.IMF", "OUT.SBI", "OUT.DRO", "OUT.VGM"}) EXPECT_FALSE(dir.exists(out)) << out;
  }
}

TEST(BatchRender, AllAtOnceWritesTheFilesOfOneAtATime) {
  ScratchFolder dir;
  makeDemo(dir);
  const BatchRunResult serial = dir.runBatch({"render", "GAME/AUDIO.CK4", "--all", "ONE", "--jobs", "1"});
  ASSERT_EQ(serial.exitStatus, 0) << serial.stdErr;
  for (const char* jobs : {"3", "16"}) {
    const std::string folder = std::string("MANY") + jobs;
    const BatchRunResult parallel = dir.runBatch({"render", "GAME/AUDIO.CK4", "--all", folder, "--jobs", jobs});
    ASSERT_EQ(parallel.exitStatus, 0) << parallel.stdErr;
    const std::vector<std::string> names = folderEntries(dir.file("ONE"));
    // Keeps the comparison from passing on an empty or nearly empty folder.
    ASSERT_GT(names.size(), 10u);
    EXPECT_EQ(folderEntries(dir.file(folder)), names);
    // Entries starting with a dot count in the list of names above, but their content is not
    // compared.
    for (const std::string& n : names)
      if (n[0] != '.') {
        EXPECT_TRUE(dir.read(folder + "/" + n) == dir.read("ONE/" + n)) << n;
      }
  }
}

}  // namespace
