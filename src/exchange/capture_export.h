// Songs and AdLib sounds as captures of the chip for other players: DRO (as
// DOSBox records) and VGM (for the YM3812), the writes the game makes at
// the times it makes them.
#pragma once
#include <optional>
#include <string>

#include "archive/archive_type.h"
#include "archive/sound_archive.h"
#include "audio/opl_writes.h"
#include "platform/bytes.h"
#include "platform/result.h"

enum class CaptureFormat { Dro, Vgm };

// The register writes of entry `index`: a song at songTempo, an AdLib sound
// as the game plays it (one voice, a note every 1/140 s). None for any other
// kind of entry or empty data.
std::optional<OplWrites> entryWrites(const SoundArchive& archive, int index, SoundForm soundForm, int songTempo);

// The file of the writes; `track` and `game` name them in a VGM's GD3 tag.
// The cause as a sentence when the writes do not fit the format.
Result<Bytes, std::string> captureFile(const OplWrites& writes, CaptureFormat format, const std::string& track,
                                       const std::string& game);
// The name a capture of song data carries: the song's name tag (a
// Wolfenstein 3-D chunk's own name), else `fallback`.
std::string songTrackName(const Bytes& songData, const std::string& fallback);
// ".DRO" or ".VGM".
std::string captureExtension(CaptureFormat format);
