#include "exchange/entry_recording.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/sample_rate.h"
#include "audio/song_render.h"
#include "audio/sound_render.h"
#include "music/imf_song.h"
#include "fixtures_audiot.h"
#include "music/song_bytes.h"
#include "support/program_run.h"
#include "support/song_archives.h"

namespace {

// One entry of each kind: a PC speaker sound (0), an AdLib sound (1), a
// reserved slot (2) and a song (3).
SoundArchive archiveOfEachKind() {
  SoundArchive a;
  a.entryCount = 4;
  a.pcCount = 1;
  a.firstSong = 3;
  a.songCount = 1;
  a.entries[0].data = bytesOf({0x28, 0x00, 0x14, 0x00});
  a.entries[1].data = bytesOf({0xC8, 0xC8, 0x00, 0x00});
  a.entries[1].instrument = bytesOf({0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 5});
  a.entries[2].data = Bytes(8, 'x');
  a.entries[3].data = withLengthWord(noteRecords(4, 70));
  return a;
}

TEST(EntryRecording, EachKindAsThePlayerSoundsIt) {
  const SoundArchive a = archiveOfEachKind();
  struct Case {
    int index;
    SoundForm form;
    std::vector<int16_t> expected;
  } cases[] = {
      {0, SoundForm::Byte, renderPcSpeakerBytes(bytesOf({0x28, 0x00, 0x14}))},
      // The same data read as the words 0x0028 and 0x0014 (the end word missing).
      {0, SoundForm::Word, renderPcSpeakerWords({0x0028, 0x0014})},
      {1, SoundForm::Byte,
       renderAdLibSound({a.entries[1].instrument.substr(0, 16), 5, bytesOf({0xC8, 0xC8, 0x00})})},
      {3, SoundForm::Byte, renderWholeSong(a.entries[3].data, 700).samples},
  };
  for (const Case& c : cases) {
    const Result<Bytes, RecordingFault> wav = entryRecording(a, c.index, c.form, 700);
    ASSERT_TRUE(wav.ok()) << c.index;
    // The standard 44-byte header of 16-bit mono PCM at 44100 Hz, then the samples.
    const Bytes& w = wav.value();
    ASSERT_GE(w.size(), 44u) << c.index;
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    EXPECT_EQ(readU32(w, 4), w.size() - 8);
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(readU32(w, 16), 16u);
    EXPECT_EQ(readU16(w, 20), 1);  // PCM
    EXPECT_EQ(readU16(w, 22), 1);  // mono
    EXPECT_EQ(readU32(w, 24), 44100u);
    EXPECT_EQ(readU32(w, 28), 88200u);
    EXPECT_EQ(readU16(w, 32), 2);
    EXPECT_EQ(readU16(w, 34), 16);
    EXPECT_EQ(w.substr(36, 4), "data");
    EXPECT_EQ(readU32(w, 40), w.size() - 44);
    EXPECT_FALSE(c.expected.empty());
    EXPECT_EQ(wavSamples(w), c.expected) << c.index;
  }
}

TEST(EntryRecording, AllAtOnceGivesTheFilesOfOneAfterAnother) {
  // Many entries of every kind, songs of different lengths among them, and a
  // song too long to record.
  SoundArchive a;
  const SoundArchive kinds = archiveOfEachKind();
  a.pcCount = 30;
  a.firstSong = 70;
  a.entryCount = 82;
  a.songCount = 12;
  for (int i = 0; i < a.entryCount; ++i) {
    SoundEntry& e = a.entries[i];
    if (i < 30) {
      e.data = kinds.entries[0].data + Bytes(static_cast<size_t>(i), '\x20');
    } else if (i < 60) {
      e = kinds.entries[1];
      e.data = Bytes(static_cast<size_t>(i % 7 + 1), static_cast<char>(0x80 + i)) + Bytes(1, '\0');
    } else if (i >= a.firstSong) {
      e.data = withLengthWord(noteRecords(2 + i % 5, 40 + 30 * (i % 3)));
    }
  }
  // 1200 delays of 32767 ticks: far beyond 20 minutes.
  Bytes longSong;
  for (int r = 0; r < 1200; ++r) appendImfRecord(longSong, {0, 0, 32767});
  a.entries[75].data = withLengthWord(longSong);
  const auto serial = allEntryRecordings(a, SoundForm::Byte, 560, 1);
  ASSERT_EQ(serial.size(), 83u);
  EXPECT_FALSE(serial[75].ok());
  EXPECT_EQ(serial[75].error(), RecordingFault::TooLong);
  for (unsigned workers : {2u, 8u, 0u}) {
    SCOPED_TRACE(workers);
    const auto parallel = allEntryRecordings(a, SoundForm::Byte, 560, workers);
    ASSERT_EQ(parallel.size(), serial.size());
    for (size_t i = 0; i < serial.size(); ++i) {
      ASSERT_EQ(parallel[i].ok(), serial[i].ok()) << i;
      if (serial[i].ok()) {
        EXPECT_TRUE(parallel[i].value() == serial[i].value()) << i;
      } else {
        EXPECT_EQ(parallel[i].error(), serial[i].error()) << i;
      }
    }
  }
  // Each is the entry's own recording.
  for (int i : {0, 31, 45, 70, 81})
    EXPECT_TRUE(serial[static_cast<size_t>(i)].value() == entryRecording(a, i, SoundForm::Byte, 560).value()) << i;
}

TEST(EntryRecording, NothingForAnEntryWithoutSound) {
  SoundArchive a = archiveOfEachKind();
  a.entries[0].data.clear();
  for (const int index : {0, 2, -1, kMaxEntries + 1}) {
    const Result<Bytes, RecordingFault> wav = entryRecording(a, index, SoundForm::Byte, 560);
    ASSERT_FALSE(wav.ok()) << index;
    EXPECT_EQ(wav.error(), RecordingFault::NothingToRender) << index;
  }
  // A song of more than 20 minutes: 30 delays of 65535 ticks at 280 a second.
  a.entries[3].data = withLengthWord(noteRecords(30, 65535));
  const Result<Bytes, RecordingFault> wav = entryRecording(a, 3, SoundForm::Byte, 280);
  ASSERT_FALSE(wav.ok());
  EXPECT_EQ(wav.error(), RecordingFault::TooLong);
}

TEST(RecordingExport, TheExportedRecordingIsWhatSpacePlays) {
  // L writes the selected entry as a recording; Space with VOXTRAM_WAV
  // writes what the player plays. They are the same file.
  struct Case {
    const char* what;
    SongGame game;
    const char* keys;  // to the entry
  } cases[] = {
      {"PC speaker sound", SongGame::Keen4, ""},
      {"AdLib sound", SongGame::Keen4, "PgDn\nUp\nUp\nUp\nUp\n"},
      {"Wolfenstein 3-D song", SongGame::Wolfenstein, "End\n"},
      {"Keen 4 song", SongGame::Keen4, "End\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    const std::string target = writeSongArchive(dir, c.game, chunksWithSong(noteRecords(30, 35)));
    const RunResult r = dir.run({target}, std::string(c.keys) + "L\n> HEARD\nSpace\nEsc\n",
                                {"VOXTRAM_WAV=" + dir.file("PLAYED.WAV")});
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stdErr;
    const Bytes exported = dir.read("HEARD.WAV");
    EXPECT_GT(exported.size(), 44u + 2000u) << c.what;
    EXPECT_EQ(exported, dir.read("PLAYED.WAV")) << c.what;
  }
}

TEST(RecordingExport, ExportOfAllAsRecordings) {
  ScratchFolder dir;
  const std::vector<Bytes> chunks = chunksWithSong(noteRecords(30, 35));
  const std::string target = writeSongArchive(dir, SongGame::Wolfenstein, chunks);
  // A round-trip export first: the recordings go beside it under names of their own.
  const RunResult r = dir.run({target}, "E\nW\nE\nL\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  const std::vector<std::string> files = folderEntries(dir.file("AUDIOT"));
  std::vector<std::string> recordings;
  for (const auto& f : files)
    if (f.rfind("REC", 0) == 0) recordings.push_back(f);
  // 6 PC speaker and 6 AdLib sounds, 2 songs; the empty chunks give none.
  EXPECT_EQ(recordings, (std::vector<std::string>{"REC000.WAV", "REC001.WAV", "REC002.WAV", "REC003.WAV",
                                                   "REC004.WAV", "REC005.WAV", "REC006.WAV", "REC007.WAV",
                                                   "REC008.WAV", "REC009.WAV", "REC010.WAV", "REC011.WAV",
                                                   "REC018.WAV", "REC019.WAV"}));
  // The song at Wolfenstein 3-D's tempo; the round-trip waves are still the program's own.
  EXPECT_EQ(wavSamples(dir.read("AUDIOT/REC019.WAV")).size(), tickStartSample(30 * 35, 700));
  EXPECT_EQ(dir.read("AUDIOT/SOUND000.WAV").substr(44, 2), "^^");
  EXPECT_TRUE(dir.exists("AUDIOT/LIST.TXT"));
}

TEST(SongExport, WolfensteinSongsAreWlfFilesThatARebuildReads) {
  ScratchFolder dir;
  const Bytes records = noteRecords(30, 35);
  const std::string target = writeSongArchive(dir, SongGame::Wolfenstein, chunksWithSong(records));
  const RunResult r = dir.run({target}, "E\nR\nEnd\nW\n> ONE\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  const Bytes song = imfSongChunk(records, "TEST SONG", "A song of the test.");
  EXPECT_EQ(dir.read("AUDIOT/SOUND019.WLF"), song);
  EXPECT_FALSE(dir.exists("AUDIOT/SOUND019.IMF"));
  EXPECT_EQ(dir.read("ONE.WLF"), song);  // a single song export too
  const Bytes list = dir.read("AUDIOT/LIST.TXT");
  EXPECT_NE(list.find("  19: 'SOUND019.WLF' \r\n"), std::string::npos) << list;
  // The rebuild reads the list's songs back: the rebuilt file holds the song.
  ScratchFolder rebuilt;
  for (const auto& f : folderEntries(dir.file("AUDIOT"))) rebuilt.write("AUDIOT/" + f, dir.read("AUDIOT/" + f));
  const RunResult b = rebuilt.run({"AUDIOT"}, "x\n");
  ASSERT_EQ(b.exitStatus, 0) << b.stdErr;
  bool found = false;
  for (const auto& f : folderEntries(rebuilt.path()))
    if (f.rfind("AUDIOT.", 0) == 0 && rebuilt.read(f).find(song) != std::string::npos) found = true;
  EXPECT_TRUE(found) << ::testing::PrintToString(folderEntries(rebuilt.path()));
}

TEST(SongExport, AdplayPlaysAnExportedWolfensteinSongAt700) {
  ScratchFolder dir;
  // 100 notes of 28 ticks: 4 s at 700 ticks a second, 5 s at 560.
  const std::string target = writeSongArchive(dir, SongGame::Wolfenstein, chunksWithSong(noteRecords(100, 28)));
  const RunResult r = dir.run({target}, "End\nW\n> TUNE\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_TRUE(dir.exists("TUNE.WLF"));
  const std::string cmd = "cd '" + dir.path() + "' && adplay -O disk -d TUNE.WAV -o --mono --16bit -f 44100 TUNE.WLF "
                          ">adplay.out 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "adplay (Debian package adplay) could not play TUNE.WLF: "
                                         << dir.read("adplay.out");
  const Bytes wave = dir.read("TUNE.WAV");
  ASSERT_GT(wave.size(), 44u) << "adplay (Debian package adplay) wrote no WAV";
  const double seconds = static_cast<double>(wave.size() - 44) / 2 / 44100;
  EXPECT_NEAR(seconds, 2800.0 / 700, 0.04) << "adplay (Debian package adplay)";
}

// adplay's length of a song file in seconds, or a negative value with the
// reason in `why` when it does not play it.
double adplaySeconds(const ScratchFolder& dir, const std::string& file, std::string& why) {
  const std::string cmd = "cd '" + dir.path() + "' && adplay -O disk -d PLAYED.WAV -o --mono --16bit -f 44100 " +
                          file + " >adplay.out 2>&1";
  if (std::system(cmd.c_str()) != 0 || dir.read("adplay.out").find("unknown filetype") != std::string::npos) {
    why = dir.read("adplay.out");
    return -1;
  }
  const Bytes wave = dir.read("PLAYED.WAV");
  if (wave.size() <= 44) {
    why = "no samples: " + dir.read("adplay.out");
    return -1;
  }
  return static_cast<double>(wave.size() - 44) / 2 / 44100;
}

TEST(SongExport, AdplayPlaysExportedKeenSongsAndTheImportTakesThemBack) {
  // 100 notes of 28 ticks: 5 s at 560 ticks a second. Untagged, the export
  // adds a tag naming the song; a song with the tag block keeps it.
  const Bytes records = noteRecords(100, 28);
  const struct {
    const char* what;
    Bytes song;
  } cases[] = {
      {"an untagged song", withLengthWord(records)},
      {"a song with its tag block", withLengthWord(records) + songTagBytes({"Tune", "A comment"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    std::vector<Bytes> chunks = keen4DemoChunks();
    chunks.back() = c.song;
    const std::string target = writeSongArchive(dir, SongGame::Keen4, chunks);
    // W exports the last song; I and V on the first song take it back, and
    // Q saves: both songs are then the same bytes.
    const RunResult r = dir.run({target}, "End\nW\n> TUNE\nEnd\nUp\nI\n> TUNE.IMF\nV\nQ\nEsc\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    ASSERT_TRUE(dir.exists("TUNE.IMF"));
    const Bytes exported = dir.read("TUNE.IMF");
    EXPECT_EQ(exported.substr(0, c.song.size()), c.song);
    std::string why;
    const double seconds = adplaySeconds(dir, "TUNE.IMF", why);
    ASSERT_GE(seconds, 0) << "adplay (Debian package adplay) does not play TUNE.IMF: " << why;
    EXPECT_NEAR(seconds, 5.0, 5.0 * 0.006) << "adplay (Debian package adplay)";
    // The saved file's songs (rows 18 and 19), exported once more.
    const BatchRunResult b = dir.runBatch({"export", target, "OUT"});
    ASSERT_EQ(b.exitStatus, 0) << b.stdErr;
    EXPECT_EQ(songWithoutExportTag(dir.read("OUT/SOUND018.IMF")), c.song);
    EXPECT_EQ(songWithoutExportTag(dir.read("OUT/SOUND019.IMF")), c.song);
  }
}

}  // namespace
