#include "fixtures_midi.h"

#include <algorithm>

#include "music/midi_bytes.h"

namespace {

Bytes bytes3(int a, int b, int c) { return Bytes{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)}; }

}  // namespace

Bytes midiNoteOn(int channel, int key, int velocity) { return bytes3(0x90 | channel, key, velocity); }
Bytes midiNoteOff(int channel, int key) { return bytes3(0x80 | channel, key, 0x40); }
Bytes midiController(int channel, int number, int value) { return bytes3(0xB0 | channel, number, value); }
Bytes midiProgram(int channel, int program) { return Bytes{static_cast<char>(0xC0 | channel), static_cast<char>(program)}; }
Bytes midiPitchBend(int channel, int value) { return bytes3(0xE0 | channel, value & 0x7F, value >> 7); }
Bytes midiTempo(uint32_t us) { return Bytes{'\xFF', '\x51', '\x03', static_cast<char>(us >> 16), static_cast<char>(us >> 8), static_cast<char>(us)}; }
Bytes midiMeta(int type, const Bytes& data) {
  Bytes m{'\xFF', static_cast<char>(type)};
  appendVarLength(m, static_cast<uint32_t>(data.size()));
  return m + data;
}

Bytes midiTrackBody(std::vector<MidiFixtureEvent> events, bool runningStatus, uint32_t end, bool withEnd) {
  std::stable_sort(events.begin(), events.end(), [](const MidiFixtureEvent& a, const MidiFixtureEvent& b) { return a.tick < b.tick; });
  Bytes body;
  uint32_t at = 0;
  uint8_t status = 0;
  for (const MidiFixtureEvent& e : events) {
    appendVarLength(body, e.tick - at);
    at = e.tick;
    const uint8_t s = byteAt(e.message, 0);
    if (s >= 0xF0) {
      status = 0;
      body += e.message;
    } else if (runningStatus && s == status) {
      body += e.message.substr(1);
    } else {
      status = s;
      body += e.message;
    }
  }
  if (withEnd) {
    appendVarLength(body, std::max(end, at) - at);
    body += midiMeta(0x2F, {});
  }
  return body;
}

Bytes midiFileOf(int format, int division, const std::vector<Bytes>& trackBodies) {
  Bytes out = "MThd";
  appendBigU32(out, 6);
  appendBigU16(out, static_cast<uint32_t>(format));
  appendBigU16(out, static_cast<uint32_t>(trackBodies.size()));
  appendBigU16(out, static_cast<uint32_t>(division));
  for (const Bytes& body : trackBodies) {
    out += "MTrk";
    appendBigU32(out, static_cast<uint32_t>(body.size()));
    out += body;
  }
  return out;
}

Bytes midiScaleSong(int program) {
  const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72};
  std::vector<MidiFixtureEvent> ev = {{0, midiProgram(0, program)}};
  for (uint32_t i = 0; i < 8; ++i) {
    ev.push_back({i * 96, midiNoteOn(0, keys[i], 100)});
    ev.push_back({i * 96 + 86, midiNoteOff(0, keys[i])});
  }
  return midiFileOf(0, 96, {midiTrackBody(ev, true, 9 * 96)});
}

Bytes denseMidiSong(int seconds, int channels, int pulsesPerNote) {
  const uint32_t end = static_cast<uint32_t>(seconds) * 2 * 96;
  std::vector<MidiFixtureEvent> tempo;
  for (uint32_t t = 0, k = 0; t < end; t += 8 * 4 * 96, ++k) tempo.push_back({t, midiTempo(k % 2 ? 480000 : 500000)});
  std::vector<Bytes> bodies = {midiTrackBody(tempo, true, end)};
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int ch = 0; ch < channels; ++ch) {
    std::vector<MidiFixtureEvent> ev = {{0, midiProgram(ch, (ch * 8 + 1) % 128)}};
    const int base = ch == 9 ? 35 : 36 + (ch * 5) % 36;
    for (uint32_t t = static_cast<uint32_t>(ch) * 3; t + pulsesPerNote < end; t += static_cast<uint32_t>(pulsesPerNote)) {
      const int key = ch == 9 ? base + static_cast<int>(next() % 12) : base + static_cast<int>(next() % 24);
      const uint32_t length = 1 + next() % static_cast<uint32_t>(pulsesPerNote);
      ev.push_back({t, midiNoteOn(ch, key, 40 + static_cast<int>(next() % 88))});
      ev.push_back({t + length, midiNoteOff(ch, key)});
      if (next() % 8 == 0) ev.push_back({t, midiPitchBend(ch, static_cast<int>(next() % 16384))});
      if (next() % 16 == 0) ev.push_back({t, midiController(ch, 7, 60 + static_cast<int>(next() % 68))});
    }
    bodies.push_back(midiTrackBody(ev, true, end));
  }
  return midiFileOf(1, 96, bodies);
}
