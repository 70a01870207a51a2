#include "music/song_notes.h"

#include <algorithm>
#include <array>

#include "music/imf_song.h"
#include "music/key_instants.h"
#include "music/opl_pitch.h"

namespace {

constexpr uint8_t kRhythmModeBit = 0x20;

// BD bits 4 to 0 and the drums they key.
constexpr std::array<std::pair<uint8_t, Drum>, 5> kDrumBits = {{
    {0x10, Drum::BassDrum},
    {0x08, Drum::Snare},
    {0x04, Drum::TomTom},
    {0x02, Drum::Cymbal},
    {0x01, Drum::HiHat},
}};

struct Sounding {
  bool on = false;
  size_t note = 0;  // index in the notes
  OplPitch pitch;
  double multiplier = 1;
};

class NoteWalk {
 public:
  void run(const Bytes& records) {
    walkKeyInstants(records, regs_, [this](const KeyInstant& at) {
      for (int v = 0; v < kOplVoices; ++v) settleVoice(v, at.keyedOn[v], at.keyedOff[v], at.pitchAtKeyOn[v]);
      settleDrums(at.drumsOn, at.drumsOff);
      tick_ += at.delay;
    });
    for (int v = 0; v < kOplVoices; ++v)
      if (voices_[v].on) end(voices_[v]);
    for (Sounding& d : drums_)
      if (d.on) end(d);
    out_.totalTicks = tick_;
    std::stable_sort(out_.notes.begin(), out_.notes.end(), [](const SongNote& a, const SongNote& b) {
      return a.startTick != b.startTick ? a.startTick < b.startTick : a.voice < b.voice;
    });
  }

  SongNotes take() { return std::move(out_); }

 private:
  bool rhythmMode() const { return regs_[kRhythmRegister] & kRhythmModeBit; }

  double carrierMultiplier(int v) const { return operatorMultiplier(regs_[0x20 + kVoiceModulatorOffset[v] + 3]); }

  void start(Sounding& s, int lane, Drum drum, OplPitch pitch, double multiplier) {
    SongNote note;
    note.voice = lane;
    note.drum = drum;
    note.startTick = tick_;
    if (drum == Drum::None) note.pitch = noteOfFrequency(oplFrequency(pitch) * multiplier);
    s = {true, out_.notes.size(), pitch, multiplier};
    out_.notes.push_back(note);
  }

  void end(Sounding& s) {
    out_.notes[s.note].lengthTicks = tick_ - out_.notes[s.note].startTick;
    s.on = false;
  }

  void settleVoice(int v, bool keyedOn, bool keyedOff, OplPitch pitchAtKeyOn) {
    const bool melodic = v < 6 || !rhythmMode();
    const bool key = melodic && (regs_[0xB0 + v] & kKeyOnBit);
    const OplPitch pitch = pitchOfRegisters(regs_[0xA0 + v], regs_[0xB0 + v]);
    const double multiplier = carrierMultiplier(v);
    Sounding& s = voices_[v];
    if (s.on && (!key || keyedOff || pitch.fnum != s.pitch.fnum || pitch.block != s.pitch.block ||
                 multiplier != s.multiplier))
      end(s);
    if (!s.on && key) {
      start(s, v, Drum::None, pitch, multiplier);
    } else if (!s.on && melodic && keyedOn) {
      start(s, v, Drum::None, pitchAtKeyOn, multiplier);
      end(s);
    }
  }

  void settleDrums(uint8_t keyedOn, uint8_t keyedOff) {
    const uint8_t now = rhythmMode() ? regs_[kRhythmRegister] & 0x1F : 0;
    for (size_t k = 0; k < kDrumBits.size(); ++k) {
      const auto [bit, drum] = kDrumBits[k];
      Sounding& s = drums_[k];
      const bool key = now & bit;
      if (s.on && (!key || (keyedOff & bit))) end(s);
      if (!s.on && key) {
        start(s, kRhythmLane, drum, {}, 1);
        out_.rhythm = true;
      } else if (!s.on && rhythmMode() && (keyedOn & bit)) {
        start(s, kRhythmLane, drum, {}, 1);
        end(s);
        out_.rhythm = true;
      }
    }
  }

  OplRegisters regs_{};
  std::array<Sounding, kOplVoices> voices_{};
  std::array<Sounding, kDrumBits.size()> drums_{};
  SongNotes out_;
  int64_t tick_ = 0;
};

}  // namespace

double operatorMultiplier(uint8_t characteristic) {
  static constexpr std::array<double, 16> kMultipliers = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};
  return kMultipliers[characteristic & 15];
}

SongNotes songNotes(const Bytes& songRecords) {
  NoteWalk walk;
  walk.run(songRecords);
  return walk.take();
}
