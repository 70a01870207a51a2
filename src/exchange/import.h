#pragma once
#include <string>

#include "archive/sound_archive.h"
#include "exchange/exchange_formats.h"
#include "platform/bytes.h"

struct Workspace;

// The import command: reads one file into the clipboards.
void importSound(Workspace& ws);

// A file handed to the readers: its content, its name for messages and the
// list section it stands in, which decides whether an AdLib record brings
// its instrument.
struct ImportSource {
  Bytes file;
  std::string name;
  ListSection section = ListSection::AdLib;
};

// The readers, into one destination (the sound clipboard or an archive
// entry). A file they cannot read ends the program with its message.
void importRawSound(Workspace& ws, const ImportSource& source, SoundEntry& to);
void importWave(Workspace& ws, const ImportSource& source, SoundEntry& to);
void importBitmap(Workspace& ws, const ImportSource& source, SoundEntry& to);
