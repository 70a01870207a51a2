#include "music/midi_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "music/midi_file.h"
#include "music/opl_bank.h"
#include "music/opl_pitch.h"

namespace {

constexpr int kVoices = kOplVoices;
constexpr int kDrumChannel = 9;
constexpr int kMaxDelay = 32767;
constexpr int kSilentLevel = 63;
// F-number 1023 at block 7 (6208 Hz, just above note 114) is the top of the chip.
constexpr double kHighestNote = 114.0;
constexpr double kTotalLevelStepDb = 0.75;

int attenuationSteps(int velocity, int volume, int expression) {
  if (velocity <= 0 || volume <= 0 || expression <= 0) return kSilentLevel;
  const double db = -40.0 * (std::log10(velocity / 127.0) + std::log10(volume / 127.0) + std::log10(expression / 127.0));
  return std::min(kSilentLevel, static_cast<int>(std::lround(db / kTotalLevelStepDb)));
}

uint8_t attenuatedLevel(uint8_t scaleLevel, int steps) {
  return static_cast<uint8_t>((scaleLevel & 0xC0) | std::min(kSilentLevel, (scaleLevel & 0x3F) + steps));
}

// The IMF records as they are written: each register write at its tick, the
// time to the next write in the delay of the record before it. Writes that
// would not change the register are left out; the records stop at their
// budget, keeping room for the closing key-offs.
class RecordWriter {
 public:
  RecordWriter(size_t maxRecords, bool startRecord) : maxRecords_(maxRecords) {
    shadow_.fill(-1);
    if (startRecord) append(0, 0);
  }

  bool full() const { return full_; }
  int64_t tick() const { return tick_; }
  const Bytes& records() const { return records_; }

  // False once the budget is spent (the song then ends here).
  bool write(int64_t at, uint8_t reg, uint8_t value) {
    if (full_) return false;
    if (shadow_[reg] == value) return true;
    if (count() + fillersFor(at) + 1 > maxRecords_ - kReserve) {
      full_ = true;
      return false;
    }
    advance(at);
    append(reg, value);
    return true;
  }

  // Moves the end of the song to `at`, as far as the budget allows.
  bool extendTo(int64_t at) {
    if (full_ || count() + fillersFor(at) > maxRecords_ - kReserve) {
      full_ = true;
      const size_t fillers = maxRecords_ - kReserve > count() ? maxRecords_ - kReserve - count() : 0;
      advance(std::min(at, tick_ + room() + static_cast<int64_t>(fillers) * kMaxDelay));
      return false;
    }
    advance(at);
    return true;
  }

  // The closing writes use the reserve and the current tick.
  void writeClosing(uint8_t reg, uint8_t value) {
    if (shadow_[reg] != value) append(reg, value);
  }

 private:
  static constexpr size_t kReserve = kVoices;

  size_t count() const { return records_.size() / kImfRecordBytes; }
  int lastDelay() const { return records_.empty() ? kMaxDelay : static_cast<uint16_t>(readU16(records_, static_cast<int64_t>(records_.size()) - 2)); }
  int64_t room() const { return records_.empty() ? 0 : kMaxDelay - lastDelay(); }
  size_t fillersFor(int64_t at) const {
    const int64_t gap = at - tick_;
    if (gap <= room()) return 0;
    return static_cast<size_t>((gap - room() + kMaxDelay - 1) / kMaxDelay);
  }
  void setLastDelay(int delay) {
    const size_t at = records_.size() - 2;
    records_[at] = static_cast<char>(delay & 0xFF);
    records_[at + 1] = static_cast<char>(delay >> 8);
  }
  void advance(int64_t at) {
    while (tick_ < at) {
      if (room() == 0) append(0, 0);
      const int64_t step = std::min(at - tick_, room());
      setLastDelay(lastDelay() + static_cast<int>(step));
      tick_ += step;
    }
  }
  void append(uint8_t reg, uint8_t value) {
    appendImfRecord(records_, {reg, value, 0});
    shadow_[reg] = value;
  }

  Bytes records_;
  std::array<int, 256> shadow_{};
  size_t maxRecords_;
  int64_t tick_ = 0;
  bool full_ = false;
};

struct ChannelState {
  int program = 0;
  int volume = 100;
  int expression = 127;
  int bendValue = 8192;
  double bendRange = 2.0;
  int rpnMsb = 127;
  int rpnLsb = 127;
  bool sustain = false;
};

struct VoiceState {
  bool sounding = false;
  bool held = false;  // its key is up, the sustain pedal holds it
  int channel = -1;
  int key = -1;
  int instrument = -1;  // bank index loaded into the voice's registers
  int velocity = 0;
  double note = 0;      // the pitch to play before the channel's bend
  bool bends = false;   // follows the channel's pitch bend
  uint64_t started = 0;
  uint64_t released = 0;
  bool used = false;
  OplPitch pitch;
};

class Converter {
 public:
  Converter(const MidiImportOptions& options, size_t maxRecords)
      : rate_(options.ticksPerSecond > 0 ? options.ticksPerSecond : kTicksPerSecond),
        out_(maxRecords, options.songType == ImportedSongType::RecordsOnly) {}

  MidiImportResult run(const MidiFileContent& midi) {
    // The games' setup: waveform select on, melodic mode.
    write(0, 0x01, 0x20);
    write(0, 0xBD, 0x00);
    const std::vector<MidiChannelEvent>& events = midi.events;
    std::vector<bool> done(events.size(), false);
    for (size_t first = 0; first < events.size() && !out_.full();) {
      now_ = tickOf(events[first].seconds);
      size_t end = first;
      while (end < events.size() && tickOf(events[end].seconds) == now_) ++end;
      groupStart_ = order_ + 1;
      // Notes that end at this instant free their voices before the notes that
      // start at it look for one, whatever the order of the tracks.
      for (size_t i = first; i < end; ++i)
        if (isNoteOff(events[i])) {
          const int v = voiceOf(events[i].status & 0x0F, events[i].data1);
          if (v >= 0 && voices_[v].started < groupStart_) {
            noteOff(events[i].status & 0x0F, events[i].data1);
            done[i] = true;
          }
        }
      for (size_t i = first; i < end && !out_.full(); ++i)
        if (!done[i]) apply(events[i]);
      first = end;
    }
    bool cut = out_.full();
    if (!cut) cut = !out_.extendTo(tickOf(midi.lengthSeconds));
    for (int v = 0; v < kVoices; ++v)
      if (voices_[v].sounding) out_.writeClosing(static_cast<uint8_t>(0xB0 + v), keyBlockByte(voices_[v].pitch, false));

    MidiImportResult result;
    result.songRecords = out_.records();
    result.summary.notes = notes_;
    result.summary.notesDropped = dropped_;
    result.summary.voicesUsed = static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const VoiceState& v) { return v.used; }));
    result.summary.seconds = static_cast<double>(out_.tick()) / rate_;
    result.summary.tracksCutShort = midi.tracksCutShort;
    result.summary.cutToFit = cut;
    if (notes_ == 0) result.error = MidiImportError::NoNotes;
    return result;
  }

 private:
  static bool isNoteOff(const MidiChannelEvent& e) {
    return (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data2 == 0);
  }

  int64_t tickOf(double seconds) const {
    const double t = std::round(seconds * rate_);
    return t > 0 ? static_cast<int64_t>(std::min(t, 1e15)) : 0;
  }

  void write(int64_t at, int reg, int value) { out_.write(at, static_cast<uint8_t>(reg), static_cast<uint8_t>(value)); }

  int voiceOf(int channel, int key) const {
    for (int v = 0; v < kVoices; ++v)
      if (voices_[v].sounding && voices_[v].channel == channel && voices_[v].key == key) return v;
    return -1;
  }

  void apply(const MidiChannelEvent& e) {
    const int channel = e.status & 0x0F;
    ChannelState& ch = channels_[channel];
    switch (e.status & 0xF0) {
      case 0x80:
        noteOff(channel, e.data1);
        break;
      case 0x90:
        if (e.data2 == 0)
          noteOff(channel, e.data1);
        else
          noteOn(channel, e.data1, e.data2);
        break;
      case 0xB0:
        controller(channel, e.data1, e.data2);
        break;
      case 0xC0:
        ch.program = e.data1;
        break;
      case 0xE0:
        ch.bendValue = e.data1 | (e.data2 << 7);
        retune(channel);
        break;
      default:
        break;  // key and channel pressure
    }
  }

  void controller(int channel, int number, int value) {
    ChannelState& ch = channels_[channel];
    switch (number) {
      case 6:  // data entry: RPN 0 is the pitch bend range in semitones
        if (ch.rpnMsb == 0 && ch.rpnLsb == 0) ch.bendRange = std::min(24, value);
        break;
      case 38:
        if (ch.rpnMsb == 0 && ch.rpnLsb == 0) ch.bendRange = std::floor(ch.bendRange) + value / 100.0;
        break;
      case 7:
        ch.volume = value;
        relevel(channel);
        break;
      case 11:
        ch.expression = value;
        relevel(channel);
        break;
      case 64:
        ch.sustain = value >= 64;
        if (!ch.sustain) releaseChannel(channel, true);
        break;
      case 100:
        ch.rpnLsb = value;
        break;
      case 101:
        ch.rpnMsb = value;
        break;
      case 120:  // all sound off
      case 123:  // all notes off
        releaseChannel(channel, false);
        break;
      case 121:  // reset all controllers
        ch.expression = 127;
        ch.bendValue = 8192;
        ch.sustain = false;
        ch.rpnMsb = ch.rpnLsb = 127;
        releaseChannel(channel, true);
        relevel(channel);
        retune(channel);
        break;
      default:
        break;
    }
  }

  OplPitch pitchOf(const VoiceState& v) const {
    const ChannelState& ch = channels_[v.channel];
    const double bend = v.bends ? (ch.bendValue - 8192) / 8192.0 * ch.bendRange : 0.0;
    return oplPitchForNote(v.note + bend);
  }

  void writeLevels(int v) {
    const VoiceState& voice = voices_[v];
    const OplBankInstrument& inst = kGenMidiBank[voice.instrument];
    const ChannelState& ch = channels_[voice.channel];
    const int steps = attenuationSteps(voice.velocity, ch.volume, ch.expression);
    const int m = kVoiceModulatorOffset[v];
    const bool additive = inst.feedbackConnection & 1;
    write(now_, 0x40 + m, additive ? attenuatedLevel(inst.modulator.scaleLevel, steps) : inst.modulator.scaleLevel);
    write(now_, 0x43 + m, attenuatedLevel(inst.carrier.scaleLevel, steps));
  }

  void writeInstrument(int v, int instrument) {
    const OplBankInstrument& inst = kGenMidiBank[instrument];
    const int m = kVoiceModulatorOffset[v];
    for (const auto& [offset, op] : {std::pair{m, inst.modulator}, std::pair{m + 3, inst.carrier}}) {
      write(now_, 0x20 + offset, op.characteristic);
      write(now_, 0x60 + offset, op.attackDecay);
      write(now_, 0x80 + offset, op.sustainRelease);
      write(now_, 0xE0 + offset, op.waveform);
    }
    write(now_, 0xC0 + v, inst.feedbackConnection);
    voices_[v].instrument = instrument;
  }

  void keyOff(int v) {
    VoiceState& voice = voices_[v];
    write(now_, 0xB0 + v, keyBlockByte(voice.pitch, false));
    voice.sounding = false;
    voice.held = false;
    voice.released = ++order_;
  }

  int chooseVoice() {
    int best = -1;
    for (int v = 0; v < kVoices; ++v)
      if (!voices_[v].sounding && (best < 0 || voices_[v].released < voices_[best].released)) best = v;
    if (best >= 0) return best;
    // All voices sound: the oldest note goes, one held only by the pedal first.
    for (int v = 0; v < kVoices; ++v) {
      const VoiceState& c = voices_[v];
      if (best < 0 || (c.held && !voices_[best].held) || (c.held == voices_[best].held && c.started < voices_[best].started)) best = v;
    }
    ++dropped_;
    keyOff(best);
    return best;
  }

  void noteOn(int channel, int key, int velocity) {
    int instrument = channels_[channel].program;
    if (channel == kDrumChannel) {
      instrument = percussionInstrument(key);
      if (instrument < 0) return;
    }
    const OplBankInstrument& inst = kGenMidiBank[instrument];
    int v = voiceOf(channel, key);
    if (v >= 0)
      keyOff(v);  // the same key again: it starts over on its voice
    else
      v = chooseVoice();
    VoiceState& voice = voices_[v];
    voice.channel = channel;
    voice.key = key;
    voice.velocity = velocity;
    voice.bends = !inst.fixedPitch;
    voice.note = inst.fixedPitch ? inst.fixedNote + kBankNoteShift : key + keyToFnumNote(inst);
    while (voice.note < 0) voice.note += 12;
    while (voice.note > kHighestNote) voice.note -= 12;
    if (voice.instrument != instrument) writeInstrument(v, instrument);
    writeLevels(v);
    voice.pitch = pitchOf(voice);
    write(now_, 0xA0 + v, fnumLowByte(voice.pitch));
    write(now_, 0xB0 + v, keyBlockByte(voice.pitch, true));
    voice.sounding = true;
    voice.held = false;
    voice.started = ++order_;
    voice.used = true;
    ++notes_;
  }

  void noteOff(int channel, int key) {
    const int v = voiceOf(channel, key);
    if (v < 0) return;
    if (channels_[channel].sustain)
      voices_[v].held = true;
    else
      keyOff(v);
  }

  void releaseChannel(int channel, bool heldOnly) {
    for (int v = 0; v < kVoices; ++v)
      if (voices_[v].sounding && voices_[v].channel == channel && (voices_[v].held || !heldOnly)) keyOff(v);
  }

  void relevel(int channel) {
    for (int v = 0; v < kVoices; ++v)
      if (voices_[v].sounding && voices_[v].channel == channel) writeLevels(v);
  }

  void retune(int channel) {
    for (int v = 0; v < kVoices; ++v) {
      VoiceState& voice = voices_[v];
      if (!voice.sounding || voice.channel != channel || !voice.bends) continue;
      voice.pitch = pitchOf(voice);
      write(now_, 0xA0 + v, fnumLowByte(voice.pitch));
      write(now_, 0xB0 + v, keyBlockByte(voice.pitch, true));
    }
  }

  int rate_;
  RecordWriter out_;
  std::array<ChannelState, 16> channels_{};
  std::array<VoiceState, kVoices> voices_{};
  int64_t now_ = 0;
  uint64_t order_ = 0;
  uint64_t groupStart_ = 1;  // the order of the first note started at this tick
  int notes_ = 0;
  int dropped_ = 0;
};

}  // namespace

MidiImportResult convertMidiToImf(const Bytes& midiFile, const MidiImportOptions& options) {
  MidiImportResult result;
  const MidiFileContent midi = readMidiFile(midiFile);
  switch (midi.error) {
    case MidiReadError::None:
      break;
    case MidiReadError::NotMidi:
      result.error = MidiImportError::NotMidi;
      return result;
    case MidiReadError::UnsupportedFormat:
      result.error = MidiImportError::UnsupportedFormat;
      return result;
    case MidiReadError::Damaged:
      result.error = MidiImportError::Damaged;
      return result;
    case MidiReadError::TooLarge:
      result.error = MidiImportError::TooLarge;
      return result;
  }
  Converter converter(options, kMaxSongBytes / kImfRecordBytes);
  return converter.run(midi);
}

MidiImportOptions midiImportOptionsFor(const std::string& midiPath, int ticksPerSecond, bool bareSongs) {
  MidiImportOptions options;
  options.ticksPerSecond = ticksPerSecond;
  options.songType = bareSongs ? ImportedSongType::RecordsOnly : ImportedSongType::LengthWordAndTag;
  const size_t folderEnd = midiPath.find_last_of("\\/");
  options.name = folderEnd == std::string::npos ? midiPath : midiPath.substr(folderEnd + 1);
  return options;
}

ImfSong importedSong(const MidiImportResult& result, const MidiImportOptions& options) {
  ImfSong song;
  song.songRecords = result.songRecords;
  if (options.songType == ImportedSongType::RecordsOnly) {
    song.songType = SongType::Bare;
    return song;
  }
  song.songType = SongType::LengthWord;
  song.songName = paddedTag(options.name, kSongNameBytes);
  song.songComment = paddedTag("Converted from MIDI", kSongCommentBytes);
  return song;
}

Bytes importedSongData(const MidiImportResult& result, const MidiImportOptions& options) {
  return storedSongData(importedSong(result, options));
}

std::string midiImportSummaryText(const MidiImportSummary& summary) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, " %.1f", summary.seconds);
  std::string text = "MIDI:" + numberText(summary.notes) + " notes on" + numberText(summary.voicesUsed) +
                     (summary.voicesUsed == 1 ? " voice," : " voices,") + numberText(summary.notesDropped) +
                     " dropped for lack of voices," + seconds + " seconds";
  if (summary.tracksCutShort > 0)
    text += "," + numberText(summary.tracksCutShort) + (summary.tracksCutShort == 1 ? " damaged track" : " damaged tracks") +
            " read up to the damage";
  if (summary.cutToFit) text += ", cut short to fit the 64K of a song";
  return text + ".";
}

std::string midiImportErrorText(MidiImportError error) {
  switch (error) {
    case MidiImportError::None:
      return "";
    case MidiImportError::NotMidi:
      return "This is not a MIDI file.";
    case MidiImportError::UnsupportedFormat:
      return "This MIDI file is of format 2 (separate sequences); only formats 0 and 1 convert.";
    case MidiImportError::Damaged:
      return "This MIDI file is damaged.";
    case MidiImportError::TooLarge:
      return "This MIDI file is larger than 4 MB, far more than a song can hold.";
    case MidiImportError::NoNotes:
      return "This MIDI file holds no notes.";
  }
  return "";
}
