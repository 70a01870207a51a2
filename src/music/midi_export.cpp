#include "music/midi_export.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "music/imf_song.h"
#include "music/key_instants.h"
#include "music/midi_bytes.h"
#include "music/opl_bank.h"
#include "music/opl_pitch.h"

namespace {

constexpr int kRhythmChannel = 9;
constexpr uint8_t kRhythmModeBit = 0x20;
constexpr double kBendRange = 2.0;  // semitones, as RPN 0 says at each track's start
constexpr int kBendCentre = 8192;
constexpr uint32_t kMaxDelta = 0x0FFFFFFF;  // the largest 4-byte variable-length number

// The rhythm-mode instruments of 0xBD, their General MIDI keys and the
// operator whose total level is their loudness.
struct RhythmPart {
  uint8_t bit;
  uint8_t key;
  uint8_t levelOperator;
};
constexpr std::array<RhythmPart, 5> kRhythmParts = {{
    {0x10, 36, 0x13},  // bass drum: voice 6 carrier
    {0x08, 38, 0x14},  // snare: voice 7 carrier
    {0x04, 45, 0x12},  // tom-tom: voice 8 modulator
    {0x02, 49, 0x15},  // cymbal: voice 8 carrier
    {0x01, 42, 0x11},  // hi-hat: voice 7 modulator
}};

struct TimedMessage {
  int64_t tick;
  Bytes bytes;
};

Bytes message(int a, int b, int c) { return Bytes{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)}; }
Bytes message(int a, int b) { return Bytes{static_cast<char>(a), static_cast<char>(b)}; }
Bytes metaEvent(int type, const Bytes& data) {
  Bytes m = message(0xFF, type);
  appendVarLength(m, static_cast<uint32_t>(data.size()));
  return m + data;
}

// An MTrk chunk of the messages (in time order) and End of Track at `end`.
Bytes trackChunk(const std::vector<TimedMessage>& messages, int64_t end) {
  Bytes body;
  int64_t at = 0;
  auto advance = [&](int64_t tick) {
    int64_t delta = std::max<int64_t>(0, tick - at);
    // A pause too long for one number goes on after an empty text event.
    while (delta > kMaxDelta) {
      appendVarLength(body, kMaxDelta);
      body += metaEvent(0x01, {});
      delta -= kMaxDelta;
    }
    appendVarLength(body, static_cast<uint32_t>(delta));
    at = std::max(at, tick);
  };
  for (const TimedMessage& m : messages) {
    advance(m.tick);
    body += m.bytes;
  }
  advance(end);
  body += metaEvent(0x2F, {});
  Bytes chunk = "MTrk";
  appendBigU32(chunk, static_cast<uint32_t>(body.size()));
  return chunk + body;
}

int velocityOfLevel(int steps) {
  const double v = 127.0 * std::pow(10.0, -std::max(0, steps) * 0.75 / 40.0);
  return std::clamp(static_cast<int>(std::lround(v)), 1, 127);
}

struct VoiceNote {
  bool on = false;
  int key = 0;
  int bend = -1;     // last bend written on the channel
  int program = -1;  // last program written on the channel
  OplPitch pitch;
};

class Exporter {
 public:
  void run(const Bytes& records) {
    walkKeyInstants(records, regs_, [this](const KeyInstant& at) {
      for (int v = 0; v < kOplVoices; ++v) settleVoice(v, at.keyedOn[v], at.keyedOff[v], at.pitchAtKeyOn[v]);
      settleRhythm(at.drumsOn, at.drumsOff);
      tick_ += at.delay;
    });
    for (int v = 0; v < kOplVoices; ++v)
      if (voices_[v].on) noteOff(v);
    for (const RhythmPart& part : kRhythmParts)
      if (rhythmSounding_ & part.bit) rhythm_.push_back({tick_, message(0x80 | kRhythmChannel, part.key, 0)});
  }

  Bytes file(int ticksPerSecond) const {
    // One pulse per tick: division half the rate at 120 beats a minute.
    uint32_t division = static_cast<uint32_t>(ticksPerSecond);
    uint32_t tempo = 1000000;
    if (ticksPerSecond % 2 == 0) {
      division /= 2;
      tempo = 500000;
    }
    if (division > 0x7FFF) {
      tempo = static_cast<uint32_t>(std::lround(tempo * 32767.0 / division));
      division = 0x7FFF;
    }
    Bytes tempoBytes;
    appendU8(tempoBytes, tempo >> 16);
    appendU8(tempoBytes, tempo >> 8);
    appendU8(tempoBytes, tempo);

    std::vector<Bytes> chunks;
    chunks.push_back(trackChunk({{0, metaEvent(0x51, tempoBytes)}}, tick_));
    for (int v = 0; v < kOplVoices; ++v) {
      if (tracks_[v].empty()) continue;
      std::vector<TimedMessage> messages = {{0, metaEvent(0x03, "OPL voice " + std::to_string(v + 1))}};
      // RPN 0, the pitch bend range: 2 semitones; then no RPN selected.
      for (const auto& [number, value] : {std::pair{101, 0}, {100, 0}, {6, 2}, {38, 0}, {101, 127}, {100, 127}})
        messages.push_back({0, message(0xB0 | v, number, value)});
      messages.insert(messages.end(), tracks_[v].begin(), tracks_[v].end());
      chunks.push_back(trackChunk(messages, tick_));
    }
    if (!rhythm_.empty()) {
      std::vector<TimedMessage> messages = {{0, metaEvent(0x03, "Rhythm")}};
      messages.insert(messages.end(), rhythm_.begin(), rhythm_.end());
      chunks.push_back(trackChunk(messages, tick_));
    }
    Bytes out = "MThd";
    appendBigU32(out, 6);
    appendBigU16(out, 1);
    appendBigU16(out, static_cast<uint32_t>(chunks.size()));
    appendBigU16(out, division);
    for (const Bytes& c : chunks) out += c;
    return out;
  }

 private:
  bool rhythmMode() const { return regs_[kRhythmRegister] & kRhythmModeBit; }

  OplBankInstrument registersOf(int v) const {
    const int m = kVoiceModulatorOffset[v];
    auto op = [&](int o) {
      return OplOperatorRegisters{regs_[0x20 + o], regs_[0x40 + o], regs_[0x60 + o], regs_[0x80 + o], regs_[0xE0 + o]};
    };
    OplBankInstrument inst;
    inst.modulator = op(m);
    inst.carrier = op(m + 3);
    inst.feedbackConnection = regs_[0xC0 + v];
    return inst;
  }

  // The key and bend of an F-number on the channel's program.
  double keyOf(const VoiceNote& voice, OplPitch pitch) const {
    return noteOfOplPitch(pitch) - keyToFnumNote(kGenMidiBank[voice.program]);
  }

  void writeBend(int v, double semitones) {
    const int bend = std::clamp(kBendCentre + static_cast<int>(std::lround(semitones / kBendRange * kBendCentre)), 0, 16383);
    if (bend == voices_[v].bend) return;
    tracks_[v].push_back({tick_, message(0xE0 | v, bend & 0x7F, bend >> 7)});
    voices_[v].bend = bend;
  }

  void noteOn(int v, OplPitch pitch) {
    VoiceNote& voice = voices_[v];
    const int program = nearestMelodicInstrument(registersOf(v));
    if (program != voice.program) tracks_[v].push_back({tick_, message(0xC0 | v, program)});
    voice.program = program;
    const double key = keyOf(voice, pitch);
    voice.key = std::clamp(nearestSemitone(key), 0, 127);
    writeBend(v, key - voice.key);
    const int steps = (regs_[0x43 + kVoiceModulatorOffset[v]] & 0x3F) - (kGenMidiBank[program].carrier.scaleLevel & 0x3F);
    tracks_[v].push_back({tick_, message(0x90 | v, voice.key, velocityOfLevel(steps))});
    voice.on = true;
    voice.pitch = pitch;
  }

  void noteOff(int v) {
    tracks_[v].push_back({tick_, message(0x80 | v, voices_[v].key, 0)});
    voices_[v].on = false;
  }

  void settleVoice(int v, bool keyedOn, bool keyedOff, OplPitch pitchAtKeyOn) {
    // In rhythm mode voices 6 to 8 belong to the drums.
    const bool melodic = v < 6 || !rhythmMode();
    const bool key = melodic && (regs_[0xB0 + v] & kKeyOnBit);
    const OplPitch pitch = pitchOfRegisters(regs_[0xA0 + v], regs_[0xB0 + v]);
    VoiceNote& voice = voices_[v];
    if (voice.on && (!key || keyedOff)) noteOff(v);
    if (voice.on && (pitch.fnum != voice.pitch.fnum || pitch.block != voice.pitch.block)) {
      const double offset = keyOf(voice, pitch) - voice.key;
      if (std::fabs(offset) <= kBendRange) {
        writeBend(v, offset);
        voice.pitch = pitch;
      } else {
        noteOff(v);
      }
    }
    if (!voice.on && key) {
      noteOn(v, pitch);
    } else if (!voice.on && melodic && keyedOn) {
      noteOn(v, pitchAtKeyOn);
      noteOff(v);
    }
  }

  void settleRhythm(uint8_t keyedOn, uint8_t keyedOff) {
    const uint8_t now = rhythmMode() ? regs_[kRhythmRegister] & 0x1F : 0;
    for (const RhythmPart& part : kRhythmParts) {
      const bool sounding = rhythmSounding_ & part.bit;
      const bool key = now & part.bit;
      if (sounding && (!key || (keyedOff & part.bit))) {
        rhythm_.push_back({tick_, message(0x80 | kRhythmChannel, part.key, 0)});
        rhythmSounding_ &= static_cast<uint8_t>(~part.bit);
      }
      const bool blip = !key && rhythmMode() && (keyedOn & part.bit);
      if ((key && !(rhythmSounding_ & part.bit)) || blip) {
        const int velocity = velocityOfLevel(regs_[0x40 + part.levelOperator] & 0x3F);
        rhythm_.push_back({tick_, message(0x90 | kRhythmChannel, part.key, velocity)});
        if (blip)
          rhythm_.push_back({tick_, message(0x80 | kRhythmChannel, part.key, 0)});
        else
          rhythmSounding_ |= part.bit;
      }
    }
  }

  OplRegisters regs_{};
  std::array<VoiceNote, kOplVoices> voices_{};
  std::array<std::vector<TimedMessage>, kOplVoices> tracks_{};
  std::vector<TimedMessage> rhythm_;
  uint8_t rhythmSounding_ = 0;
  int64_t tick_ = 0;
};

}  // namespace

Bytes convertImfToMidi(const Bytes& songRecords, int ticksPerSecond) {
  Exporter exporter;
  exporter.run(songRecords);
  return exporter.file(ticksPerSecond > 0 ? ticksPerSecond : kTicksPerSecond);
}
