// Conversion of a Standard MIDI File into an IMF song for the OPL2's nine
// melodic voices, with the instruments of the General MIDI bank (opl_bank.h).
//
// - Voices: a note takes the free voice that was released longest ago; when
//   all nine sound, the note that started first is released for it (counted
//   as dropped). Channel 10 plays the bank's percussion instruments at their
//   fixed notes on the same voices; keys outside 35-81 have none and stay
//   silent.
// - Loudness: velocity, channel volume (CC 7) and expression (CC 11) each
//   attenuate by 40 log10(value / 127) dB, the General MIDI curve; the sum is
//   added to the instrument's total level in steps of 0.75 dB (up to 63,
//   silence). The carrier always follows it, the modulator too when the
//   instrument's connection is additive. Volume and expression changes apply
//   to the notes already sounding.
// - Pitch: the key moved by keyToFnumNote (opl_bank.h), or the fixed note
//   of fixed-pitch instruments, so that the bank's instruments sound at the
//   key; notes above the chip's highest go an octave lower. The channel's
//   pitch bend (2 semitones either way unless RPN 0 sets another range) is
//   added before the pitch becomes F-number and block; a bend rewrites A0/B0
//   of the channel's sounding notes. The sustain pedal (CC 64) holds
//   released notes.
// - Time: each event's time in seconds from the tempo map becomes a whole IMF
//   tick at the chosen rate (rounded), so no error adds up; delays of more
//   than 32767 ticks go into extra records of register 0, so the editor,
//   which reads delays signed, measures the song as the games play it.
// - Size: the records stop at kMaxSongBytes; a song that would be longer ends
//   early (all notes released) and says so in the summary.
#pragma once
#include <string>

#include "music/imf_song.h"
#include "platform/bytes.h"

enum class MidiImportError {
  None,
  NotMidi,
  UnsupportedFormat,  // format 2
  Damaged,
  TooLarge,  // more than 4 MiB, far beyond what a song holds
  NoNotes,
};

enum class ImportedSongType {
  LengthWordAndTag,  // type 1: length word, records, tag block
  RecordsOnly,       // type 0: the records alone, from a 00 00 00 00 record on
};

struct MidiImportOptions {
  int ticksPerSecond = kTicksPerSecond;  // 560, 700 or 280 (the game's IMF rate)
  ImportedSongType songType = ImportedSongType::LengthWordAndTag;
  std::string name;  // the MIDI file's name, for the tag
};

struct MidiImportSummary {
  int notes = 0;         // notes played
  int voicesUsed = 0;    // OPL voices that played at least one note
  int notesDropped = 0;  // notes released early to free a voice
  double seconds = 0;    // the song's length at the chosen rate
  int tracksCutShort = 0;
  bool cutToFit = false;  // the song ends before the MIDI file does
};

struct MidiImportResult {
  MidiImportError error = MidiImportError::None;
  Bytes songRecords;  // the IMF records, without length word or tag
  MidiImportSummary summary;
};

MidiImportResult convertMidiToImf(const Bytes& midiFile, const MidiImportOptions& options);

// The options for a song of a game: its IMF rate, type 0 where the game reads
// bare records (readsBareSongs in game_table.h), and the MIDI file's name
// without its folder for the tag.
MidiImportOptions midiImportOptionsFor(const std::string& midiPath, int ticksPerSecond, bool bareSongs);

// The converted song as the song editor holds it: type 1 with the name as
// its name tag and "Converted from MIDI" as its comment, or type 0.
ImfSong importedSong(const MidiImportResult& result, const MidiImportOptions& options);
// The song's data as an entry stores it (storedSongData of importedSong).
Bytes importedSongData(const MidiImportResult& result, const MidiImportOptions& options);

// "MIDI: 412 notes on 9 voices, 3 dropped for lack of voices, 95.2 seconds."
// (within the 80 columns of the screen), with the cut-short tracks and an
// early end added when there are any.
std::string midiImportSummaryText(const MidiImportSummary& summary);
// The reason a conversion failed, as a sentence.
std::string midiImportErrorText(MidiImportError error);
