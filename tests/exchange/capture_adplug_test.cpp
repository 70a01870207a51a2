// The DRO and VGM files the program writes, read by AdPlug's own players
// (Debian libadplug-dev): an outside reader plays the same writes at the
// same times.
#include <gtest/gtest.h>

#include <adplug/dro2.h>
#include <adplug/fprovide.h>
#include <adplug/opl.h>
#include <adplug/vgm.h>

#include <cmath>
#include <memory>

#include "audio/song_render.h"
#include "audio/sound_render.h"
#include "exchange/dro_file.h"
#include "exchange/vgm_file.h"
#include "music/song_bytes.h"
#include "support/program_run.h"

namespace {

// An OPL that keeps what the player writes and when.
class RecordingOpl : public Copl {
 public:
  struct Write {
    double ms;
    int reg, value;
  };
  std::vector<Write> writes;
  // Milliseconds since play began. The chip does not move it: playedWrites does, after an update,
  // so the writes made within one update share one time.
  double now = 0;
  void write(int reg, int val) override { writes.push_back({now, reg, val}); }
  void init() override {}
};

// Plays the file through the player to its end (at most ten minutes).
std::vector<RecordingOpl::Write> playedWrites(CPlayer& player, RecordingOpl& opl, const std::string& path) {
  EXPECT_TRUE(player.load(path, CProvider_Filesystem())) << path;
  // Loading may already send register writes to the chip. They belong to no moment of the
  // recording, so the list and the clock start afresh here, after the load and before the first
  // update.
  opl.writes.clear();
  opl.now = 0;
  while (player.update() && opl.now < 600000) opl.now += 1000.0 / player.getrefresh();
  // The loop above asks getrefresh after each update, since the length of a step can change with
  // the delay just read. The list is returned as a copy, so the next player can use the same chip
  // without touching it.
  return opl.writes;
}

TEST(CapturesInAdPlug, ItsPlayersReadTheSameWritesAtTheSameTimes) {
  const Bytes records = recordsOf({{0x20, 0x21, 0},
                                   {0x40, 0x10, 0},
                                   {0xA0, 0x98, 1},
                                   {0xB0, 0x31, 150},
                                   {0xB0, 0x11, 3},
                                   {0xA0, 0x57, 2000},
                                   {0xB0, 0x32, 700},
                                   {0xB0, 0x12, 9}});
  const AdLibSound sound{bytesOf({0x21, 0x31, 0x1A, 0x05, 0xF0, 0xF4, 0x0F, 0x2F, 0, 0, 0, 0, 0, 0, 0, 0}), 5,
                         bytesOf({0x80, 0x80, 0x90, 0, 0, 0xA0})};
  const struct {
    const char* what;
    OplWrites writes;
  } cases[] = {{"a song at 560", *songWrites(withLengthWord(records), 560)},
               {"a song at 700", *songWrites(withLengthWord(records), 700)},
               {"an AdLib sound", adLibSoundWrites(sound)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    dir.write("A.DRO", writeDroFile(c.writes).value());
    dir.write("A.VGM", writeVgmFile(c.writes, {}));
    RecordingOpl opl;
    Cdro2Player dro(&opl);
    const std::vector<RecordingOpl::Write> fromDro = playedWrites(dro, opl, dir.file("A.DRO"));
    CvgmPlayer vgm(&opl);
    const std::vector<RecordingOpl::Write> fromVgm = playedWrites(vgm, opl, dir.file("A.VGM"));
    for (const auto* played : {&fromDro, &fromVgm}) {
      // A lost or added write would shift the pairs compared below, and the loop indexes both
      // lists, so a different count ends the test here.
      ASSERT_EQ(played->size(), c.writes.writes.size());
      for (size_t i = 0; i < played->size(); ++i) {
        const OplWrite& w = c.writes.writes[i];
        EXPECT_EQ((*played)[i].reg, w.reg) << i;
        EXPECT_EQ((*played)[i].value, w.value) << i;
        // The songs' sixth record comes after 0 + 0 + 1 + 150 + 3 = 154 ticks: 275 ms at 560 ticks
        // a second, 220 ms at 700. The tolerance leaves room for rounding to DRO's whole
        // milliseconds.
        const double ms = 1000.0 * static_cast<double>(w.at) / static_cast<double>(c.writes.perSecond);
        EXPECT_LE(std::abs((*played)[i].ms - ms), 1.0) << i;
      }
    }
  }
}

}  // namespace
