#include "music/midi_file.h"

#include <gtest/gtest.h>

#include "fixtures_midi.h"

namespace {

TEST(MidiFile, KnownByItsNameOrItsFirstBytes) {
  const Bytes smf = midiScaleSong(0);
  const Bytes rmid = "RIFF" + Bytes("\0\0\0\0", 4) + "RMIDdata" + Bytes("\0\0\0\0", 4) + smf;
  const struct {
    const char* name;
    Bytes content;
    bool midi;
  } cases[] = {
      {"SONG.MID", "not really", true},  // the name alone: the conversion says what is wrong
      {"song.midi", "", true},
      {"Song.Rmi", "", true},
      {"SCALE.CK4", smf, true},  // typed without an extension, which the sound file's then was
      {"TUNE.DAT", rmid, true},
      {"SOUND.WAV", "RIFF" + Bytes("\0\0\0\0", 4) + "WAVEfmt ", false},
      {"SOUND005.CK4", Bytes("\x05\0\0\0\x07\x03", 6) + "MThd", false},
      {"SONGMID", "", false},
      {"SONG.MID.BAK", smf.substr(1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isMidiFile(c.name, c.content), c.midi) << c.name;
}

}  // namespace
