// I on a MIDI file, through the real program: the song clipboard gets the
// converted song, V pastes it as a pasted IMF file.
#include <gtest/gtest.h>

#include "fixtures_audiot.h"
#include "fixtures_midi.h"
#include "music/imf_song.h"
#include "music/midi_import.h"
#include "music/song_bytes.h"
#include "support/program_run.h"
#include "support/song_archives.h"

namespace {

constexpr int kGuitar = 24;

// The song the editor should make of the MIDI file.
Bytes convertedSong(const Bytes& midi, int rate, ImportedSongType type, const std::string& name) {
  MidiImportOptions options;
  options.ticksPerSecond = rate;
  options.songType = type;
  options.name = name;
  const MidiImportResult converted = convertMidiToImf(midi, options);
  EXPECT_EQ(converted.error, MidiImportError::None);
  return importedSongData(converted, options);
}

bool anyRowStartsWith(const RunResult& run, const std::string& text) {
  for (const ScreenDump& s : run.screens)
    for (const std::string& row : s.rows)
      if (row.rfind(text, 0) == 0) return true;
  return false;
}

TEST(MidiImportCommand, TheGamesTempoAndSongTypePastedOntoASongAndBeforeTheFirst) {
  const Bytes midi = midiScaleSong(kGuitar);
  const std::vector<Bytes> chunks = chunksWithSong(noteRecords(4, 100));
  const struct {
    const char* what;
    std::function<std::string(const ScratchFolder&)> make;  // returns the file to open
    int rate;
    ImportedSongType type;
    const char* songExtension;
  } cases[] = {
      {"Keen 4", [&](const ScratchFolder& d) { return writeSongArchive(d, SongGame::Keen4, chunks); }, 560,
       ImportedSongType::LengthWordAndTag, ".IMF"},
      {"Wolfenstein 3-D", [&](const ScratchFolder& d) { return writeSongArchive(d, SongGame::Wolfenstein, chunks); },
       700, ImportedSongType::LengthWordAndTag, ".WLF"},
      // A saved file's trailer naming Cosmo's row: a game that reads bare records.
      {"Cosmo's row",
       [&](const ScratchFolder& d) {
         const AudiotFiles f = buildPlainAudio(chunks);
         d.write("AUDIOT.BM1", f.data + Bytes{char(12), char(2)} + "MoZa");
         d.write("AUDIOHED.BM1", f.header);
         return std::string("AUDIOT.BM1");
       },
       560, ImportedSongType::RecordsOnly, ".IMF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    const std::string target = c.make(dir);
    dir.write("SCALE.MID", midi);
    // Onto the last song (row 19), then onto the last reserved row (17),
    // which inserts it before the first song; each exported as it is stored.
    const RunResult r =
        dir.run({target}, "I\n> SCALE.MID\nx\nEnd\nV\nR\n> LAST\nUp\nUp\nV\nEnter\nR\n> FIRST\nEsc\n> y\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_TRUE(anyRowStartsWith(r, "MIDI: 8 notes on 8 voices, 0 dropped for lack of voices, 4.5 seconds."))
        << r.last().text();
    const Bytes expected = convertedSong(midi, c.rate, c.type, "SCALE.MID");
    EXPECT_TRUE(dir.read(std::string("LAST") + c.songExtension) == expected);
    EXPECT_TRUE(dir.read(std::string("FIRST") + c.songExtension) == expected);
  }
}

TEST(MidiImportCommand, AFileThatDoesNotConvertLeavesTheClipboardAlone) {
  ScratchFolder dir;
  const std::vector<Bytes> chunks = chunksWithSong(noteRecords(4, 100));
  const std::string target = writeSongArchive(dir, SongGame::Keen4, chunks);
  dir.write("SONG.IMF", withLengthWord(noteRecords(2, 50)));
  const struct {
    const char* what;
    Bytes file;
    const char* message;
  } cases[] = {
      {"not MIDI at all", "just some text", "This is not a MIDI file."},
      {"no notes", midiFileOf(0, 96, {midiTrackBody({{0, midiTempo(400000)}})}), "This MIDI file holds no notes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("BAD.MID", c.file);
    // The song copied before the import is what V pastes afterwards.
    const RunResult r = dir.run({target}, "I\n> SONG.IMF\nI\n> BAD.MID\nx\nEnd\nV\nR\n> AFTER\nEsc\n> y\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    ASSERT_GE(r.screens.size(), 5u);
    const std::string shown = r.screens[4].text();  // the key the message waits for
    EXPECT_NE(shown.find("Error with BAD.MID\n" + std::string(c.message) + "\nPress any key to continue."),
              std::string::npos)
        << shown;
    // The export tags the untagged song; the records are those of SONG.IMF.
    EXPECT_TRUE(songWithoutExportTag(dir.read("AFTER.IMF")) == dir.read("SONG.IMF"));
  }
}

}  // namespace
