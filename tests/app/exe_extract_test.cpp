#include <gtest/gtest.h>

#include "fixtures.h"
#include "fixtures_audiot.h"
#include "fixtures_lzexe.h"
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

// A Keen 2 style executable: code, then the SND data in its load image, packed.
Bytes packedKeen2(const Bytes& snd, LzexeVersion version) {
  MzProgram program;
  program.image = Bytes(3000, '\x90') + "code" + snd + "more code" + Bytes(500, '\xCC');
  return packLzexe(buildMzExecutable(program), version);
}

TEST(ExeExtract, PackedExecutablesAreUnpackedInMemory) {
  const Bytes snd = buildSndFile({{bytesOf({1, 2, 0xFF, 0xFF}), 1, "A"}, {bytesOf({3, 4, 5, 6, 0xFF, 0xFF}), 2, "B"}});
  for (const LzexeVersion v : {LzexeVersion::V090, LzexeVersion::V091}) {
    SCOPED_TRACE(lzexeVersionText(v));
    ScratchFolder dir;
    const Bytes exe = packedKeen2(snd, v);
    ASSERT_EQ(exe.find("SND"), Bytes::npos);  // packed, the data cannot be found as stored
    dir.write("GAME/KEEN2.EXE", exe);
    const RunResult r = dir.run({"game\\keen2.exe"}, "x\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_EQ(r.exitScreen.row(0), "Extracting sound data...");
    EXPECT_TRUE(startsWith(r.exitScreen.row(1), "GAME\\KEEN2.EXE is packed with " + std::string(lzexeVersionText(v)) +
                                                    ": unpacked in memory"))
        << r.exitScreen.text();
    EXPECT_EQ(dir.read("GAME/SOUNDS.CK2"), snd);
    EXPECT_EQ(dir.read("GAME/KEEN2.EXE"), exe);
  }
}

TEST(ExeExtract, ADamagedPackedExecutableIsRefusedWithItsReason) {
  const Bytes snd = buildSndFile({{bytesOf({1, 2, 0xFF, 0xFF}), 1, "A"}});
  const Bytes exe = packedKeen2(snd, LzexeVersion::V091);
  const AudiotFiles demo = buildKeen4Demo();
  MzProgram game;
  game.image = buildFixtureExecutable(demo.header, demo.dictionary, 4);
  const Bytes keen4 = packLzexe(buildMzExecutable(game), LzexeVersion::V090);
  const struct {
    const char* what;
    std::string exeName;
    Bytes exe;
    std::string target;
    std::string reason;
  } cases[] = {
      {"the SND cut", "KEEN2.EXE", exe.substr(0, exe.size() - 40), "KEEN2.EXE", "LZEXE 0.91"},
      {"the AUDIOT loader's search", "KEEN4E.EXE", keen4.substr(0, keen4.size() / 2), "AUDIO.CK4", "LZEXE 0.90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    dir.write(c.exeName, c.exe);
    dir.write("AUDIO.CK4", demo.data);
    const RunResult r = dir.run({c.target}, "x\n");
    ASSERT_EQ(r.exitStatus, 1) << r.stdErr;  // a start-up failure
    const ScreenDump& s = r.last();
    EXPECT_EQ(s.row(1), "ERROR WITH FILE " + c.exeName) << s.text();
    EXPECT_EQ(s.row(4), "The executable is packed with " + c.reason + " but cannot be unpacked:") << s.text();
    EXPECT_EQ(s.row(5), "The packed executable is cut short.") << s.text();
    EXPECT_FALSE(dir.exists("SOUNDS.CK2"));
  }
}

}  // namespace
