// Sound files written by libsndfile itself through a file descriptor, apart
// from the program's own writer, for the tests of the readers.
#pragma once
#include <vector>

#include "platform/bytes.h"

// A file of the frames (interleaved by channel, full scale 1.0) in `format`,
// a libsndfile SF_FORMAT_* container and encoding; empty when libsndfile
// refuses the combination.
Bytes sndfileWrite(const std::vector<float>& interleaved, int channels, int rate, int format);
