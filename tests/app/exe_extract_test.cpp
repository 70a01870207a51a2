#include <gtest/gtest.h>

#include "fixtures.h"
#include "support/program_run.h"

namespace {

// SND data as a Keen 1-3 executable carries it: the signature, then at +4 the
// 16-bit length of the whole block counted from the signature.
Bytes sndBlock(const char* signature, uint16_t length, const Bytes& body) {
  Bytes b(signature, 4);
  appendU16(b, length);
  return b + body;
}

const Bytes kStub = Bytes("MZ\x90\0\3\0\0\0", 8) + "code SND here SPK";

TEST(ExeExtract, SoundDataIsCutOutBesideTheExecutable) {
  const Bytes snd = sndBlock("SND\0", 12, "sixbyt");
  const Bytes spk = sndBlock("SPK\0", 9, "abc");
  const Bytes negative = sndBlock("SND\0", 0x8000, "everything") + "to the end";
  // Real sound data whose length field stops short of its last sound.
  Bytes shortLength = buildSndFile({{bytesOf({1, 2, 0xFF, 0xFF}), 1, "A"}, {bytesOf({3, 4, 5, 6, 0xFF, 0xFF}), 2, "B"}});
  shortLength[4] = 40;
  shortLength[5] = 0;
  const struct {
    const char* what;
    std::string exe;
    Bytes content;
    std::string output;
    Bytes written;
  } cases[] = {
      {"game row gives the extension", "KEEN2.EXE", kStub + snd + "trailing", "SOUNDS.CK2", snd},
      {"last matching row has no letters", "WOLF3D.EXE", kStub + snd, "SOUNDS.", snd},
      {"name in no row", "MYGAME.EXE", kStub + snd, "SOUNDS.SND", snd},
      {"SND wins over an earlier SPK", "MYGAME.EXE", kStub + spk + snd, "SOUNDS.SND", snd},
      {"SPK when there is no SND", "KEEN1.EXE", kStub + spk + "zz", "SOUNDS.CK1", spk},
      {"length 0x8000 or more takes the rest", "KEEN3.EXE", kStub + negative, "SOUNDS.CK3", negative},
      {"the cut reaches the end of the last sound", "KEEN2.EXE", kStub + shortLength + "more code", "SOUNDS.CK2",
       shortLength},
      {"length past the end of the file", "KEEN3.EXE", kStub + sndBlock("SND\0", 500, "short"), "SOUNDS.CK3",
       sndBlock("SND\0", 500, "short")},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("GAME/" + c.exe, c.content);
    const RunResult r = dir.run({"game\\" + c.exe}, "x\n");
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stdErr;
    // The log waits for a key before the program ends.
    ASSERT_EQ(r.screens.size(), 1u) << c.what;
    EXPECT_EQ(r.exitScreen.row(0), "Extracting sound data...") << c.what;
    EXPECT_EQ(r.exitScreen.row(1), "Wrote GAME\\" + c.output + ".") << c.what;
    EXPECT_EQ(r.exitScreen.row(2), "Press any key.") << c.what;
    ASSERT_TRUE(dir.exists("GAME/" + c.output)) << c.what;
    EXPECT_EQ(dir.read("GAME/" + c.output), c.written) << c.what;
    EXPECT_EQ(dir.read("GAME/" + c.exe), c.content) << c.what;
  }
}

TEST(ExeExtract, NoSoundDataIsAnError) {
  ScratchFolder dir;
  dir.write("GAME/KEEN1.EXE", kStub + "SND" + "SPK\x01");
  const RunResult r = dir.run({"game\\keen1.exe"}, "x\n");
  ASSERT_EQ(r.exitStatus, 1) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 1u);
  EXPECT_EQ(r.last().row(1), "ERROR WITH FILE GAME\\KEEN1.EXE");
  EXPECT_EQ(r.last().row(4), "No sound data in file!");
  EXPECT_FALSE(dir.exists("GAME/SOUNDS.CK1"));
}

}  // namespace
