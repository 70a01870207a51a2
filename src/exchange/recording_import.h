// A recording (any mono samples) turned into a PC speaker sound: one tone per
// step of the game's sound service, each the pitch heard in that slice of the
// recording, silence where the slice is quiet.
#pragma once
#include <string>
#include <vector>

#include "audio/sound_render.h"
#include "platform/bytes.h"

// How the archive stores a PC speaker tone: a byte v for the timer divisor
// 60 v (AUDIOT layout), or a 16-bit word that is the divisor itself (Keen 1-3
// SND files). 0 is silence in both.
enum class ToneForm { Byte, Word };

// What a loud step without a clear pitch (a hiss, a crash, a consonant)
// becomes. Tone: the tone of the strongest period the step shows; in noise
// that changes from step to step, which the speaker plays as a rattle, the
// way the games' own explosions sound. Silence: the speaker stays off.
enum class NoisySteps { Tone, Silence };

// Tones per second: the Keen 4-6 engine's sound service, and the Keen 1-3
// one, which steps with the timer at 1193182 / 8192 Hz.
constexpr double kAudiotStepRate = static_cast<double>(kByteTonesPerSecond);
constexpr double kSndStepRate = static_cast<double>(kPitClock) / static_cast<double>(kWordToneTimerDivisor);

struct RecordingOptions {
  double stepRate = kAudiotStepRate;  // 1 to 1000 steps a second
  ToneForm form = ToneForm::Byte;
  NoisySteps noisy = NoisySteps::Tone;
};

// The step rate and form of an archive's soundForm (2: Keen 1-3 words, at
// the Keen 1-3 rate; otherwise bytes at 140 a second).
RecordingOptions recordingOptionsFor(int soundForm);

struct RecordingSummary {
  int steps = 0;
  int silentSteps = 0;   // speaker off: quiet steps, and noisy ones under NoisySteps::Silence
  int noisySteps = 0;    // loud steps without a clear pitch, whatever they became
  int clampedSteps = 0;  // pitches beyond what the form can play, stored as its nearest tone
  double lowestHz = 0;   // of the tones stored; 0 when every step is silent
  double highestHz = 0;
};

struct ConvertedRecording {
  // As the archive stores a PC speaker sound: a byte per step and a closing
  // 0x00, or a word per step and the closing FF FF.
  Bytes data;
  std::vector<float> pitches;  // Hz per step as detected, before the form's rounding; 0 when silent
  RecordingSummary summary;
};

// The sound of `samples` (mono, full scale 1.0) recorded at `rate` frames a
// second. The step count is the duration times the step rate, rounded to the
// nearest whole step (a half to the even one): the last step may run past
// the end of the recording, or the last half step of it may be left out.
// Pitches are followed from 50 Hz up to about a quarter of the rate (a tone
// above 0.28 of the rate is taken an octave low). A step is compared with
// itself a period later over at least a step and at least a period, so a low
// pitch looks beyond its step; at the start and end of a sound the window
// moves inside it, and a fast glide there can be off by a few percent.
// A rate outside 1000 to 768000 or a step rate outside 1 to 1000 gives an
// empty sound (no steps, the closing value alone).
ConvertedRecording convertRecording(const std::vector<float>& samples, int rate, const RecordingOptions& options);

// One line about a conversion: its steps, silent steps and pitch range.
std::string describeRecording(const RecordingSummary& summary);
