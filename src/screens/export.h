// The export command: one entry into a file named by the user, or everything
// into an export folder.
#pragma once
#include "app/workspace.h"
#include "exchange/capture_export.h"

enum class ExportMode { AskAll = 0, BitmapFile = 1, RawFile = 2, WaveFile = 3, SongFile = 4, RecordingFile = 5 };

// Exports the selected entry (asking for a file name), or everything into an
// export folder beside the loaded file with LIST.TXT and LIST.DAT (AskAll);
// true when everything asked for was written.
// RecordingFile writes the entry as the player sounds it, a standard WAV; the
// export of all offers the same as (L), every sound and song as RECnnn.WAV in
// the export folder, without list files (recordings are not read back).
bool exportSounds(Workspace& ws, ExportMode mode);

// O on the sound list: the selected AdLib sound or song as a DOSBox capture
// (.DRO) or a VGM file, or the AdLib sound's instrument as an SBI file named
// after the sound; asks for the format and the file name.
void exportCaptureOrInstrument(Workspace& ws);
// A song's data (as the song editor holds it) as a DRO or VGM file at the
// file's tempo, asking for the file name; a VGM's tag names it by its name
// tag, else as the list does (a lone song file by the file's name).
void exportSongCapture(Workspace& ws, const Bytes& songData, CaptureFormat format, bool loneSong);
