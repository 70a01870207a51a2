// A game executable as the program reads it: LZEXE-packed files (as the
// games ship) are unpacked in memory first, so the searches for the sound
// data, the audio header and the dictionary see the load image. The file on
// disk is never changed.
#pragma once
#include "exe/lzexe.h"
#include "platform/bytes.h"
#include "platform/result.h"

struct ExecutableImage {
  Bytes bytes;  // the file as stored, or unpacked
  LzexeVersion packedWith = LzexeVersion::NotPacked;
};

struct ExecutableFault {
  LzexeVersion packedWith = LzexeVersion::NotPacked;
  LzexeError error = LzexeError::NotPacked;
};

// The executable to search: the file itself when it is not packed, else its
// unpacked form; a packed file that does not unpack gives the fault.
Result<ExecutableImage, ExecutableFault> readableExecutable(const Bytes& file);
