// Every renderer's output: 16-bit mono samples at this rate.
#pragma once

constexpr int kSampleRate = 44100;
