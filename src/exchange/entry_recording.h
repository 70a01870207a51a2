// The recording export: an entry rendered as the player plays it, written as
// a standard 16-bit mono PCM WAV at 44100 Hz. It is for listening, not for
// round trips: the program's own sound wave (buildSoundWave) is that.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_type.h"
#include "archive/sound_archive.h"
#include "audio/entry_render.h"
#include "platform/bytes.h"
#include "platform/result.h"

// What entry `index` sounds like, by its kind (exportKindOf): nothing for a
// reserved slot, an index outside the table or empty data.
std::optional<EntryToRender> entryToRender(const SoundArchive& archive, int index, SoundForm soundForm,
                                           int songTempo);

enum class RecordingFault {
  NothingToRender,  // no sound or song there
  TooLong,          // a song of more than 20 minutes
};
// The WAV file of entry `index`.
Result<Bytes, RecordingFault> entryRecording(const SoundArchive& archive, int index, SoundForm soundForm,
                                             int songTempo);

// The export of all records every entry from 0 up to this index: the entry
// count itself (a lone song file keeps its song there), at most kMaxEntries.
int lastRecordedIndex(const SoundArchive& archive);
// The name of entry `index`'s recording in the export of all, without its
// ".WAV": REC000, REC001, ... (names no export for the rebuild uses).
std::string recordingBaseName(int index);

// The WAV files of every entry from 0 to lastRecordedIndex, by index, made
// on `workers` threads at once (1: one after another), each entry's file
// rendered whole by one of them on an emulated chip of its own; the files
// are the same whatever the number of workers. 0 workers means one per core
// of the machine.
std::vector<Result<Bytes, RecordingFault>> allEntryRecordings(const SoundArchive& archive, SoundForm soundForm,
                                                              int songTempo, unsigned workers = 0);
