// ombrelix-batch rebuild of a compressed game's export: where it finds the
// game's dictionary to code the sounds with, and the pass-through form.
#include <gtest/gtest.h>

#include "archive/audio_formats.h"
#include "fixtures_audiot.h"
#include "support/program_run.h"

namespace {

enum class Form { Coded, CodedWithCopy, PassThrough };

TEST(BatchRebuild, CodesWithTheGamesDictionaryWhereItFindsOne) {
  const AudiotFiles demo = buildKeen4Demo();
  const Bytes exe = buildFixtureExecutable(demo.header, demo.dictionary, 4);
  const struct {
    const char* what;
    std::vector<std::string> args;
    Form form;
  } cases[] = {
      {"the game folder holds the export", {"rebuild", "GAME/AUDIO", "OUT"}, Form::CodedWithCopy},
      {"OUTDIR holds the game", {"rebuild", "ELSEWHERE/AUDIO", "GAME2"}, Form::Coded},
      {"--exe names the game", {"rebuild", "ELSEWHERE/AUDIO", "OUT", "--exe", "GAME/KEEN4E.EXE"},
       Form::CodedWithCopy},
      {"no game anywhere", {"rebuild", "ELSEWHERE/AUDIO", "OUT"}, Form::PassThrough},
      {"--uncompressed", {"rebuild", "GAME/AUDIO", "OUT", "--uncompressed"}, Form::PassThrough},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    dir.write("GAME/AUDIO.CK4", demo.data);
    dir.write("GAME/KEEN4E.EXE", exe);
    dir.write("GAME2/KEEN4E.EXE", exe);
    dir.write("ELSEWHERE/NOTES.TXT", "An export kept away from the game.");
    ASSERT_EQ(dir.runBatch({"export", "GAME/AUDIO.CK4", "GAME/AUDIO"}).exitStatus, 0);
    ASSERT_EQ(dir.runBatch({"export", "GAME/AUDIO.CK4", "ELSEWHERE/AUDIO"}).exitStatus, 0);
    const BatchRunResult r = dir.runBatch(c.args);
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_EQ(r.stdOut + r.stdErr, "");
    const std::string out = c.args[2] + "/";
    if (c.form == Form::PassThrough) {
      EXPECT_EQ(dir.read(out + "AUDIODCT.CK4"), passThroughDictionary());
      EXPECT_EQ(lastChars(dir.read(out + "AUDIO.CK4"), 6), bytesOf({4, 4}) + "MoZa");
      EXPECT_NE(dir.read(out + "PATCH.TXT").find("AUDIODCT.CK4\t#Audio dictionary"), std::string::npos);
    } else {
      // The raw export carries every byte: coded with the game's dictionary,
      // the sounds come back as the game's file had them.
      EXPECT_EQ(dir.read(out + "AUDIO.CK4"), demo.data + bytesOf({4, 3}) + "MoZa");
      EXPECT_EQ(dir.read(out + "AUDIOHED.CK4"), demo.header);
      EXPECT_EQ(dir.read(out + "PATCH.TXT"),
                buildPatchScript(4, SoundForm::Byte, 18, "AUDIO", ".CK4", DictionaryPatch::GameOwn));
      // Where OUTDIR has no game of its own, the dictionary is put beside the file.
      EXPECT_EQ(dir.exists(out + "AUDIODCT.CK4"), c.form == Form::CodedWithCopy);
      if (c.form == Form::CodedWithCopy) {
        EXPECT_EQ(dir.read(out + "AUDIODCT.CK4"), demo.dictionary);
      }
    }
    // The rebuilt file opens from OUTDIR alone and lists what the game's does.
    const BatchRunResult reopened = dir.runBatch({"info", out + "AUDIO.CK4"});
    ASSERT_EQ(reopened.exitStatus, 0) << reopened.stdErr;
    const BatchRunResult original = dir.runBatch({"info", "GAME/AUDIO.CK4"});
    const auto entries = [](const std::string& text) { return text.substr(text.find("\n    0 ")); };
    EXPECT_EQ(entries(reopened.stdOut), entries(original.stdOut));
  }
}

TEST(BatchRebuild, AnExecutableWithoutADictionaryIsRefused) {
  const AudiotFiles demo = buildKeen4Demo();
  ScratchFolder dir;
  dir.write("GAME/AUDIO.CK4", demo.data);
  dir.write("GAME/KEEN4E.EXE", buildFixtureExecutable(demo.header, demo.dictionary, 4));
  dir.write("OTHER.EXE", buildFixtureExecutable(demo.header, "", 4));
  ASSERT_EQ(dir.runBatch({"export", "GAME/AUDIO.CK4", "GAME/AUDIO"}).exitStatus, 0);
  const BatchRunResult r = dir.runBatch({"rebuild", "GAME/AUDIO", "OUT", "--exe", "OTHER.EXE"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.stdErr, "ombrelix-batch: OTHER.EXE: No audio dictionary found in the executable\n");
  EXPECT_FALSE(dir.exists("OUT/AUDIO.CK4"));
}

}  // namespace
