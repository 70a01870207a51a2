// I on an SBI instrument and on a DOSBox capture, and the O export, through
// the real program: the instrument clipboard takes the SBI's bytes and V
// puts them on an AdLib sound, whose notes and block stay; a capture of one
// short voice becomes an AdLib sound when the user says so.
#include <gtest/gtest.h>

#include "exchange/sbi_file.h"
#include "support/program_run.h"

namespace {

const std::string kDown6 = "Down\nDown\nDown\nDown\nDown\nDown\n";

void makeDemo(const ScratchFolder& dir) {
  const std::string cmd = std::string(OMBRELIX_MKDEMO) + " " + dir.path();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// The instrument and the notes of a raw AdLib sound file (R export).
Bytes rawInstrument(const Bytes& raw) { return raw.substr(6, 17); }
Bytes rawNotes(const Bytes& raw) { return raw.substr(23, readU32(raw, 0) + 1); }

bool screensShow(const RunResult& run, const std::string& text) {
  for (const ScreenDump& s : run.screens)
    if (s.flowing().find(text) != std::string::npos) return true;
  return false;
}

TEST(InstrumentImport, AnSbiPastedOntoAnotherSoundMakesTheInstrumentsTheSame) {
  ScratchFolder dir;
  makeDemo(dir);
  // Row 6's instrument out as A.SBI; rows 6 and 8 as raw files before; the
  // SBI onto row 8 in the AdLib panel; row 8 out again.
  const RunResult r = dir.run({"AUDIO.CK4"}, kDown6 +
                                                 "O\nI\n> A\nR\n> RAW6\nDown\nDown\nR\n> RAW8A\nA\nI\n> A.SBI\nx\nV\n"
                                                 "O\nI\n> B\nR\n> RAW8B\nEsc\n> y\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_TRUE(
      screensShow(r, "SBI: instrument \"JUMP\" on the clipboard; V in the AdLib panel pastes it onto a sound."));
  const Bytes raw6 = dir.read("RAW6.CK4"), before = dir.read("RAW8A.CK4"), after = dir.read("RAW8B.CK4");
  ASSERT_FALSE(before.empty());
  ASSERT_NE(rawInstrument(raw6).substr(0, 16), rawInstrument(before).substr(0, 16));
  // The sixteen bytes are row 6's, the block and the notes row 8's own.
  EXPECT_EQ(rawInstrument(after).substr(0, 16), rawInstrument(raw6).substr(0, 16));
  EXPECT_EQ(rawInstrument(after)[16], rawInstrument(before)[16]);
  EXPECT_EQ(rawNotes(after), rawNotes(before));
  const Result<SbiInstrument, std::string> a = readSbiFile(dir.read("A.SBI")), b = readSbiFile(dir.read("B.SBI"));
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.value().instrument, b.value().instrument);
  EXPECT_EQ(a.value().name, "JUMP");
  EXPECT_EQ(b.value().name, "SHOOT");
}

TEST(CaptureImportCommand, ACaptureOfOneShortVoiceBecomesAnAdLibSound) {
  ScratchFolder dir;
  makeDemo(dir);
  // Row 6 as a DOSBox capture, imported again as an AdLib sound and pasted
  // onto row 9: its notes (V), its instrument (V in the AdLib panel).
  const RunResult r = dir.run({"AUDIO.CK4"}, kDown6 +
                                                 "O\nD\n> J\nR\n> RAW6\nI\n> J.DRO\n> y\nx\n"
                                                 "Down\nDown\nDown\nV\nA\nV\nR\n> RAW9\nEsc\n> y\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_TRUE(screensShow(r, "The capture plays one voice for"));
  const Bytes raw6 = dir.read("RAW6.CK4"), raw9 = dir.read("RAW9.CK4");
  ASSERT_FALSE(raw9.empty());
  // The demo's instruments have feedback/connection 0, which is what the game writes.
  EXPECT_EQ(rawInstrument(raw9), rawInstrument(raw6));
  EXPECT_EQ(rawNotes(raw9), rawNotes(raw6));
}

TEST(CaptureImportCommand, DamagedFilesSayWhy) {
  ScratchFolder dir;
  makeDemo(dir);
  dir.write("CUT.DRO", Bytes("DBRAWOPL\x02\0\0\0", 12) + Bytes(4, '\0'));
  dir.write("CUT.SBI",
            "SBI\x1A"
            "abc");
  const RunResult r = dir.run({"AUDIO.CK4"}, "I\n> CUT.DRO\nx\nI\n> CUT.SBI\nx\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_TRUE(screensShow(r, "The DRO file ends inside its header."));
  EXPECT_TRUE(screensShow(r, "The SBI file is cut short: it holds 7 bytes, an instrument 47 at least."));
}

}  // namespace
