#include "music/opl_pitch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "music/opl_bank.h"

namespace {

TEST(OplPitch, KnownNotesAndTheirRegisters) {
  struct Case {
    double hz;
    int fnum;
    int block;
    uint8_t a0;
    uint8_t b0on;
  } const cases[] = {
      {440.0, 580, 4, 0x44, 0x32},    // A4: 440 * 2^16 / 49716 = 580.0
      {261.63, 690, 3, 0xB2, 0x2E},   // C4 at block 3 (689.6)
      {32.70, 690, 0, 0xB2, 0x22},    // C1, the lowest block
      {4186.0, 690, 7, 0xB2, 0x3E},   // C8 at the top block
      {6300.0, 1023, 7, 0xFF, 0x3F},  // beyond the chip: its highest pitch
  };
  for (const Case& c : cases) {
    const OplPitch p = oplPitchForFrequency(c.hz);
    EXPECT_EQ(p.fnum, c.fnum) << c.hz;
    EXPECT_EQ(p.block, c.block) << c.hz;
    EXPECT_EQ(fnumLowByte(p), c.a0) << c.hz;
    EXPECT_EQ(keyBlockByte(p, true), c.b0on) << c.hz;
    EXPECT_EQ(keyBlockByte(p, false), c.b0on & ~kKeyOnBit) << c.hz;
    const OplPitch back = pitchOfRegisters(c.a0, c.b0on);
    EXPECT_EQ(back.fnum, c.fnum) << c.hz;
    EXPECT_EQ(back.block, c.block) << c.hz;
  }
  EXPECT_NEAR(oplFrequency({580, 4}), 580 * 49716.0 / 65536, 1e-9);
}

// Every MIDI note the chip can reach comes back within 2 cents, with the
// F-number in the upper half of its range; below 24.3 Hz (block 0) the
// F-numbers are smaller and coarser, yet within 6 cents.
TEST(OplPitch, NotesRoundTripThroughFnumAndBlock) {
  for (int note = 0; note <= 114; ++note) {
    for (double cents : {-40.0, 0.0, 33.0}) {
      const double n = note + cents / 100;
      const OplPitch p = oplPitchForNote(n);
      EXPECT_NEAR(noteOfOplPitch(p), n, note >= 20 ? 0.02 : 0.06) << n;
      EXPECT_LE(p.fnum, kMaxFnum) << n;
      if (note >= 20) {  // block 0 reaches 512 at 24.3 Hz
        EXPECT_GE(p.fnum, 512) << n;
      }
    }
  }
  EXPECT_NEAR(frequencyOfNote(69), 440.0, 1e-12);
  EXPECT_NEAR(noteOfFrequency(frequencyOfNote(61.25)), 61.25, 1e-12);
}

TEST(OplPitch, SemitonesAndCents) {
  EXPECT_EQ(nearestSemitone(60.49), 60);
  EXPECT_EQ(nearestSemitone(60.51), 61);
  EXPECT_NEAR(centsFromSemitone(60.25), 25, 1e-9);
  EXPECT_NEAR(centsFromSemitone(60.75), -25, 1e-9);
  EXPECT_EQ(oplPitchForFrequency(0).fnum, 0);
}

TEST(OplBank, FreedoomInstrumentsAsTheLumpHoldsThem) {
  // Values read off the lump by hand: the piano's first voice and a drum.
  const OplBankInstrument& piano = kGenMidiBank[0];
  EXPECT_STREQ(piano.name, "Acoustic Grand Piano");
  EXPECT_EQ(piano.modulator.characteristic, 0x10);
  EXPECT_EQ(piano.modulator.scaleLevel, 0x1C);
  EXPECT_EQ(piano.modulator.attackDecay, 0x90);
  EXPECT_EQ(piano.modulator.sustainRelease, 0xF6);
  EXPECT_EQ(piano.carrier.scaleLevel, 0x80);
  EXPECT_EQ(piano.carrier.attackDecay, 0xA1);
  EXPECT_EQ(piano.feedbackConnection, 0x0A);
  EXPECT_FALSE(piano.fixedPitch);
  EXPECT_EQ(kGenMidiBank[24].noteOffset, -12);
  // The 0xC0 value of this one is 0x20 in the lump: the stereo bit is dropped.
  EXPECT_EQ(kGenMidiBank[29].feedbackConnection, 0x00);
  const OplBankInstrument& kick = kGenMidiBank[128];
  EXPECT_STREQ(kick.name, "Acoustic Bass Drum");
  EXPECT_TRUE(kick.fixedPitch);
  EXPECT_EQ(kick.fixedNote, 21);
  EXPECT_STREQ(kGenMidiBank[174].name, "Open Triangle");
}

TEST(OplBank, PercussionKeysAndNearestInstrument) {
  EXPECT_EQ(percussionInstrument(34), -1);
  EXPECT_EQ(percussionInstrument(35), 128);
  EXPECT_EQ(percussionInstrument(81), 174);
  EXPECT_EQ(percussionInstrument(82), -1);
  // Every melodic instrument is nearest to itself (or to an earlier twin with
  // the same registers), whatever its carrier's level.
  for (int i = 0; i < kGenMidiMelodicCount; ++i) {
    OplBankInstrument louder = kGenMidiBank[i];
    louder.carrier.scaleLevel = static_cast<uint8_t>(louder.carrier.scaleLevel & 0xC0);
    const int n = nearestMelodicInstrument(louder);
    EXPECT_LE(n, i);
    const OplBankInstrument& a = kGenMidiBank[n];
    const OplBankInstrument& b = kGenMidiBank[i];
    EXPECT_EQ(a.modulator.characteristic, b.modulator.characteristic) << i;
    EXPECT_EQ(a.modulator.scaleLevel, b.modulator.scaleLevel) << i;
    EXPECT_EQ(a.carrier.attackDecay, b.carrier.attackDecay) << i;
    EXPECT_EQ(a.feedbackConnection, b.feedbackConnection) << i;
  }
  // A guitar with a slower carrier attack is still the guitar.
  OplBankInstrument slower = kGenMidiBank[24];
  slower.carrier.attackDecay = static_cast<uint8_t>(slower.carrier.attackDecay - 0x10);
  EXPECT_EQ(nearestMelodicInstrument(slower), 24);
}

}  // namespace
