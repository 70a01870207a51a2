// Standard MIDI Files built by our own code for the tests, the fuzz seeds and
// the benchmark.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/bytes.h"

struct MidiFixtureEvent {
  uint32_t tick = 0;  // absolute, in pulses
  Bytes message;      // a channel message with its status, or a whole meta event (FF type length data)
};

Bytes midiNoteOn(int channel, int key, int velocity);
Bytes midiNoteOff(int channel, int key);
Bytes midiController(int channel, int number, int value);
Bytes midiProgram(int channel, int program);
Bytes midiPitchBend(int channel, int value);  // 0-16383, 8192 the centre
Bytes midiTempo(uint32_t microsecondsPerQuarter);
Bytes midiMeta(int type, const Bytes& data);

// An MTrk body: the events in tick order (stable), each channel message
// without its status byte when it repeats the one before (running status,
// which meta events end), and End of Track at `end` (at the last event when
// `end` is 0) unless withEnd is false.
Bytes midiTrackBody(std::vector<MidiFixtureEvent> events, bool runningStatus = true, uint32_t end = 0, bool withEnd = true);
// MThd (format, the number of bodies, division) and one MTrk chunk per body.
Bytes midiFileOf(int format, int division, const std::vector<Bytes>& trackBodies);

// The C major scale from middle C in quarter notes at 120 beats a minute (96
// pulses a quarter), each held 86 pulses, on channel 1 with the program
// given, ending a quarter after the last note: 4.5 seconds.
Bytes midiScaleSong(int program);

// A format-1 file of `seconds` at 120 beats a minute (96 pulses a quarter):
// a tempo track with a change every 8 bars, then one track per channel 0-15,
// each with a program and a note every `pulsesPerNote` pulses (channel 10
// drums), velocities and lengths varied, some pitch bends and volume changes.
Bytes denseMidiSong(int seconds, int channels, int pulsesPerNote);
