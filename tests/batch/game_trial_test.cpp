// ombrelix-batch patch-exe and try: the patched executable, the copy of the
// game folder, and a real DOSBox running a stand-in game that reads the
// sounds the way the game does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "archive/audio_formats.h"
#include "exchange/cosmo_format.h"
#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "fixtures_lzexe.h"
#include "support/dos_program.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

// The offsets count from the start of the load image, behind the MZ header. A program reading its
// own file has to add kMzHeader: 0x20DF0 in the image is 0x20E10 in the file.
constexpr size_t kKeen4Header = 0x20DF0;  // the game table's offsets
constexpr size_t kKeen4Dictionary = 0x354F6;
constexpr size_t kKeen2Bank = 0x12730;
constexpr uint32_t kMzHeader = 32;  // the copier's header: two paragraphs
constexpr int kEditedPriority = 77;

// Every file of a folder (and of its subfolders) with its content, but for
// the output the test's runs leave there.
std::map<std::string, Bytes> folderState(const std::string& folder) {
  std::map<std::string, Bytes> state;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    // The names are skipped in subfolders too, since only the last part of the path is looked at.
    if (!e.is_regular_file() || name == ".stdout" || name == ".stderr") continue;
    std::ifstream in(e.path(), std::ios::binary);
    // The keys are paths relative to the folder, so the states of two folders, or of one folder at
    // two times, can be compared directly.
    state[fs::relative(e.path(), folder).string()] = Bytes(std::istreambuf_iterator<char>(in), {});
  }
  return state;
}

// Gives empty bytes for a file that does not exist, which lets the wait for DONE.BIN poll it
// before the game has created it.
Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The archive as the loader reads it from its files (no executable).
AudioLoadStep loadAudio(const Bytes& data, const Bytes& header, const Bytes& dictionary, int gameIndex) {
  AudioSources s;
  s.data = data;
  s.gameIndex = gameIndex;
  // Marked as looked for even when there is no dictionary, so an empty argument stands for a
  // search that found nothing.
  s.dictionary.lookedFor = true;
  if (!dictionary.empty()) s.dictionary.bytes = dictionary;
  s.header.lookedFor = true;
  s.header.bytes = header;
  // An empty dictionary selects the form of archive that has none, as in the Wolfenstein case: the
  // dictionary becomes optional and no executable is expected. The Keen 4 callers pass one and get
  // the opposite of both flags.
  s.dictionaryOptional = dictionary.empty();
  s.executableAbsent = dictionary.empty();
  // The size is tested first because size() is unsigned: with 3 bytes, size() - 4 would wrap to a
  // huge position and substr would throw.
  s.savedPlain = dictionary.empty() && data.size() > 6 && data.substr(data.size() - 4) == "MoZa";
  return assembleAudioArchive(s);
}

// What Q writes for the archive with entry 0 at another priority: the
// user's folder after an edit and a save.
std::vector<std::pair<std::string, Bytes>> editedSave(SoundArchive archive, ArchiveType type, int gameIndex,
                                                      const std::string& name, const std::string& extension) {
  // The archive is a copy, so the edit does not reach the one the caller loaded.
  archive.entries[0].priority = kEditedPriority;
  SaveRequest r;
  r.archiveType = type;
  r.gameIndex = gameIndex;
  r.soundForm = soundFormOf(type);
  r.name = name;
  r.extension = extension;
  return buildSaveFiles(archive, r).value().files;
}

// Returns a pointer into the vector that was passed, valid only as long as that vector lives
// unchanged, or null if the save wrote no such file. A null result is meaningful: a save coded
// with the game's own dictionary has no AUDIODCT.
const Bytes* fileNamed(const std::vector<std::pair<std::string, Bytes>>& files, const std::string& name) {
  for (const auto& [n, b] : files)
    if (n == name) return &b;
  return nullptr;
}

// A game folder: its files, the sound file to try, and what the stand-in
// game must have read.
struct GameCase {
  std::string name;
  // The name given to the try command, relative to the user's folder.
  std::string soundFile;
  // Written to the user's folder before the run. The executable among them still holds the tables
  // from before the edit, while the sound files beside it are the edited save.
  std::map<std::string, Bytes> files;
  // Called once the game is done, with the folder it ran in and the user's files as they were
  // before the run. It compares the SEEN files the game wrote with those.
  std::function<void(const std::string& gameFolder, const std::map<std::string, Bytes>& user)> check;
};

// Each line of the copier names a file, an offset, a length and the file to write. The header and
// dictionary are read out of the game's own executable, so SEENHED.BIN can only match the edited
// AUDIOHED if the copy was patched. DONE.BIN has to stay last, because its appearance tells the
// test that the other files are complete.
GameCase keen4Case() {
  const AudiotFiles audio = buildCompressedAudio(keen4ShapedChunks());
  std::string log;
  const Bytes exe = assembleDosCopier({{"KEEN4E.EXE", kMzHeader + kKeen4Header, static_cast<uint32_t>(audio.header.size()),
                                        "SEENHED.BIN"},
                                       {"KEEN4E.EXE", kMzHeader + kKeen4Dictionary, 1024, "SEENDCT.BIN"},
                                       {"AUDIO.CK4", 0, 0xFFFFFFFF, "SEENDAT.BIN"},
                                       {"KEEN4E.EXE", 0, 2, "DONE.BIN"}},
                                      {{kKeen4Header, audio.header}, {kKeen4Dictionary, audio.dictionary}}, &log);
  // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. The log of
  // the assembler is added to the message.
  EXPECT_FALSE(exe.empty()) << "nasm (Debian package nasm) assembles the stand-in game: " << log;
  const AudioLoadStep loaded = loadAudio(audio.data, audio.header, audio.dictionary, 4);
  GameCase c{"Keen 4: the header and dictionary in the executable", "AUDIO.CK4", {{"KEEN4E.EXE", exe}}, {}};
  for (auto& [n, b] : editedSave(loaded.archive, loaded.archiveType, 4, "AUDIO", ".CK4")) c.files[n] = b;
  const Bytes originalDictionary = audio.dictionary;
  // The dictionary is captured by value, since the check runs long after this function has
  // returned.
  c.check = [originalDictionary](const std::string& game, const std::map<std::string, Bytes>& user) {
    const Bytes header = readFile(game + "/SEENHED.BIN");
    const Bytes dictionary = readFile(game + "/SEENDCT.BIN");
    const Bytes data = readFile(game + "/SEENDAT.BIN");
    // The copier reads as many bytes as the original header has, so whole equality also requires
    // that the edited header kept that size.
    EXPECT_EQ(header, user.at("AUDIOHED.CK4"));
    // The dictionary the data is coded with: the one the save wrote, or the game's own.
    const Bytes expected = user.count("AUDIODCT.CK4") ? user.at("AUDIODCT.CK4") : originalDictionary;
    // The game reads a fixed 1024 bytes, which may be more than the dictionary has, so only the
    // part the dictionary covers is compared.
    EXPECT_EQ(dictionary.substr(0, expected.size()), expected);
    EXPECT_EQ(data, user.at("AUDIO.CK4"));
    // Loads the bytes the game saw as an archive of their own, which shows that header, dictionary
    // and data fit together and decode to the edited priority.
    const AudioLoadStep seen = loadAudio(data, header, dictionary, 4);
    EXPECT_EQ(seen.archive.entries[0].priority, kEditedPriority);
  };
  return c;
}

// Here the whole bank lies in the executable. SOUNDS.CK2 is the edited bank that try has to patch
// in, and the game never opens that file itself.
GameCase keen2Case() {
  const Bytes bank = buildKeen1ShapedSnd();
  std::string log;
  const Bytes exe =
      assembleDosCopier({{"KEEN2.EXE", kMzHeader + kKeen2Bank, static_cast<uint32_t>(bank.size()), "SEENBANK.BIN"},
                         {"KEEN2.EXE", 0, 2, "DONE.BIN"}},
                        {{kKeen2Bank, bank}}, &log);
  EXPECT_FALSE(exe.empty()) << "nasm (Debian package nasm) assembles the stand-in game: " << log;
  SoundArchive archive;
  parseSndFile(bank, archive);
  GameCase c{"Keen 2: the SND bank in the executable", "SOUNDS.CK2", {{"KEEN2.EXE", exe}}, {}};
  for (auto& [n, b] : editedSave(archive, ArchiveType::Snd, 2, "SOUNDS", ".CK2")) c.files[n] = b;
  c.check = [](const std::string& game, const std::map<std::string, Bytes>& user) {
    const Bytes seen = readFile(game + "/SEENBANK.BIN");
    const Bytes& saved = user.at("SOUNDS.CK2");
    // The game reads as many bytes as the original bank had; a shorter save fills only the start
    // of that place.
    EXPECT_EQ(seen.substr(0, saved.size()), saved);
    SoundArchive read;
    parseSndFile(seen, read);
    EXPECT_EQ(read.entries[0].priority, kEditedPriority);
  };
  return c;
}

// Nothing is patched in this case, so the copier gets no blocks to embed and reads both sound
// files whole from the game folder. WOLF3D.EXE serves only to run and to supply the two bytes of
// DONE.BIN.
GameCase wolfensteinCase() {
  const AudiotFiles audio = buildWolfensteinAudio();
  std::string log;
  const Bytes exe = assembleDosCopier({{"AUDIOHED.WL1", 0, 0xFFFFFFFF, "SEENHED.BIN"},
                                       {"AUDIOT.WL1", 0, 0xFFFFFFFF, "SEENDAT.BIN"},
                                       {"WOLF3D.EXE", 0, 2, "DONE.BIN"}},
                                      {}, &log);
  EXPECT_FALSE(exe.empty()) << "nasm (Debian package nasm) assembles the stand-in game: " << log;
  // The empty dictionary makes loadAudio treat the archive as one without an executable; the check
  // below has to load it the same way.
  const AudioLoadStep loaded = loadAudio(audio.data, audio.header, "", 43);
  GameCase c{"Wolfenstein 3-D: AUDIOT and AUDIOHED files", "AUDIOT.WL1", {{"WOLF3D.EXE", exe}}, {}};
  for (auto& [n, b] : editedSave(loaded.archive, loaded.archiveType, 43, "AUDIOT", ".WL1")) c.files[n] = b;
  c.check = [](const std::string& game, const std::map<std::string, Bytes>& user) {
    const Bytes header = readFile(game + "/SEENHED.BIN");
    const Bytes data = readFile(game + "/SEENDAT.BIN");
    EXPECT_EQ(header, user.at("AUDIOHED.WL1"));
    EXPECT_EQ(data, user.at("AUDIOT.WL1"));
    EXPECT_EQ(loadAudio(data, header, "", 43).archive.entries[0].priority, kEditedPriority);
  };
  return c;
}

// HOME keeps DOSBox away from the settings of whoever runs the tests, TMPDIR places the copy of
// the game in the scratch folder, where the test expects it, and the dummy SDL drivers let DOSBox
// run without a display or a sound device.
std::vector<std::string> dosboxEnvironment(const ScratchFolder& scratch) {
  return {"HOME=" + scratch.path(), "TMPDIR=" + scratch.path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
}

TEST(TryInGame, DosboxRunsTheGameOnTheSoundsAsTheyAreNow) {
  // Both programs are required before the cases are built, because building a case already runs
  // nasm.
  ASSERT_TRUE(programOnPath("dosbox")) << "DOSBox (Debian package dosbox, installed by scripts/setup) runs the game";
  ASSERT_TRUE(programOnPath("nasm")) << "nasm (Debian package nasm, installed by scripts/setup) builds the game";
  for (const GameCase& c : {keen4Case(), keen2Case(), wolfensteinCase()}) {
    SCOPED_TRACE(c.name);
    // Two folders, so that whatever the run leaves behind lands in scratch and the user's folder
    // can be compared as a whole.
    const ScratchFolder user, scratch;
    for (const auto& [n, b] : c.files) user.write(n, b);
    const std::map<std::string, Bytes> before = folderState(user.path());
    BatchRunOptions options;
    options.env = dosboxEnvironment(scratch);
    const BatchRunResult run = user.runBatch({"try", c.soundFile}, options);
    ASSERT_EQ(run.exitStatus, 0) << run.stdErr;
    const std::string prefix = "Started DOSBox with ";
    ASSERT_EQ(run.stdOut.rfind(prefix, 0), 0u) << run.stdOut;
    const size_t in = run.stdOut.find(" in ");
    ASSERT_NE(in, std::string::npos);
    // Skips the four characters of " in " and drops the final newline, hence 5. With "Started
    // DOSBox with X in /t/g\n" the size is 30 and in is 21, so the four characters from position
    // 25 are taken: "/t/g".
    const std::string game = run.stdOut.substr(in + 4, run.stdOut.size() - in - 5);
    EXPECT_EQ(game.rfind(scratch.path() + "/ombrelix-game-", 0), 0u) << game;
    // The batch command returns at once; the game says it is done last.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // Waiting for the full "MZ", and not just for the file to exist, also covers the moment when
    // it has been created but not yet filled. The steady clock keeps the limit independent of
    // changes to the system time.
    while (readFile(game + "/DONE.BIN") != "MZ" && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The log lies beside the game folder, not in it, hence the parent path.
    ASSERT_EQ(readFile(game + "/DONE.BIN"), "MZ") << "DOSBox did not run the game; its log:\n"
                                                  << readFile(fs::path(game).parent_path().string() + "/dosbox.log");
    c.check(game, before);
    EXPECT_TRUE(folderState(user.path()) == before) << "the user's folder was written";
  }
}

TEST(TryInGame, PrepareWritesTheCopyAndTheConfiguration) {
  const AudiotFiles audio = buildCompressedAudio(keen4ShapedChunks());
  const Bytes image = loadImageWith(kKeen4Dictionary + 2000, {{kKeen4Header, audio.header}, {kKeen4Dictionary, audio.dictionary}});
  MzProgram program;
  program.image = image;
  // In the packed file the tables are not at their offsets; they are there only in the unpacked
  // image. The test therefore passes only if try unpacks the executable before patching it.
  const Bytes packed = packLzexe(buildMzExecutable(program, 512), LzexeVersion::V091);
  const ScratchFolder user, out;
  user.write("KEEN4E.EXE", packed);
  user.write("AUDIO.CK4", audio.data);
  user.write("config.ck4", "settings");
  user.write("audio.ck4.bak", "old");  // another file the game never reads is copied as it is
  const std::map<std::string, Bytes> before = folderState(user.path());
  const BatchRunResult run = user.runBatch({"try", "AUDIO.CK4", "--prepare", out.file("trial")});
  ASSERT_EQ(run.exitStatus, 0) << run.stdErr;
  const std::string game = out.file("trial/game");
  EXPECT_EQ(run.stdOut, "Prepared " + game + " for KEEN4E.EXE; to start it: dosbox -conf " +
                            out.file("trial/dosbox.conf") + "\n");
  const std::map<std::string, Bytes> copy = folderState(game);
  EXPECT_EQ(copy.at("config.ck4"), "settings");
  EXPECT_EQ(copy.at("audio.ck4.bak"), "old");
  // The executable unpacked, with the header and dictionary of the save.
  const Bytes& exe = copy.at("KEEN4E.EXE");
  EXPECT_EQ(lzexeVersion(exe), LzexeVersion::NotPacked);
  const AudioLoadStep loaded = loadAudio(audio.data, audio.header, audio.dictionary, 4);
  // Repeats the save that try is expected to make, so that the files in the copy can be compared
  // byte for byte.
  SaveRequest r;
  r.archiveType = loaded.archiveType;
  r.gameIndex = 4;
  r.soundForm = SoundForm::Byte;
  r.name = "AUDIO";
  r.extension = ".CK4";
  r.patchPresent = true;
  r.huffman = loaded.huffman;  // coded with the game's own dictionary, as it was loaded
  const std::vector<std::pair<std::string, Bytes>> saved = buildSaveFiles(loaded.archive, r).value().files;
  // The expected image is the original one with the saved tables written over it. Each replace
  // removes as many bytes as it inserts, so the image keeps its length and the later offset stays
  // right.
  Bytes expected = image;
  expected.replace(kKeen4Header, fileNamed(saved, "AUDIOHED.CK4")->size(), *fileNamed(saved, "AUDIOHED.CK4"));
  // Without a saved dictionary the image keeps the game's own, which is then the one the data is
  // coded with.
  if (const Bytes* d = fileNamed(saved, "AUDIODCT.CK4")) expected.replace(kKeen4Dictionary, d->size(), *d);
  // The word at offset 8 of an MZ file is the header's size in paragraphs of 16 bytes, so a value
  // of 2 puts the load image at byte 32.
  EXPECT_EQ(exe.substr(size_t{readU16(exe, 8)} * 16), expected);
  EXPECT_EQ(copy.at("AUDIO.CK4"), *fileNamed(saved, "AUDIO.CK4"));
  EXPECT_EQ(copy.count("PATCH.TXT"), 0u);
  // A folder named from the current one is mounted by its whole path.
  const BatchRunResult relative = user.runBatch({"try", "AUDIO.CK4", "--prepare", "here/"});
  ASSERT_EQ(relative.exitStatus, 0) << relative.stdErr;
  EXPECT_NE(readFile(user.file("here/dosbox.conf")).find("\nmount c \"" + user.file("here/game") + "\"\n"),
            std::string::npos);
  // Has to go before the user's folder is compared with its earlier state, which would otherwise
  // differ by this folder.
  fs::remove_all(user.file("here"));
  EXPECT_EQ(readFile(out.file("trial/dosbox.conf")),
            "# DOSBox configuration written by Ombrelix: the game from a copy of its folder,\n"
            "# with the sounds as they are in the editor.\n"
            "[sdl]\nautolock=false\n\n[dosbox]\nmachine=svga_s3\nmemsize=16\n\n[cpu]\ncore=auto\ncycles=auto\n\n"
            "[mixer]\nnosound=false\nrate=44100\n\n"
            "[sblaster]\nsbtype=sb16\nsbbase=220\nirq=7\ndma=1\nhdma=5\nsbmixer=true\noplmode=auto\noplemu=default\n"
            "oplrate=44100\n\n[speaker]\npcspeaker=true\n\n[autoexec]\nmount c \"" +
                game + "\"\nc:\nKEEN4E.EXE\nexit\n");
  EXPECT_TRUE(folderState(user.path()) == before) << "the user's folder was written";

  // A folder that holds something already is not written into.
  const BatchRunResult again = user.runBatch({"try", "AUDIO.CK4", "--prepare", out.file("trial")});
  // The first run filled this folder, so the same command that succeeded above is now refused.
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_EQ(again.stdErr, "ombrelix-batch: " + out.file("trial") + ": Is not empty; --prepare writes into a new or empty folder only\n");
}

TEST(TryInGame, ACosmoArchiveIsPackedAgainWithTheSoundFile) {
  const Bytes bank = buildCosmoShapedSnd();
  const ScratchFolder user, out;
  // A few bytes are enough for an executable here, since --prepare does not start the game.
  user.write("COSMO1.EXE", "MZ stand-in");
  user.write("SOUNDS.MNI", bank);
  user.write("MUSIC.MNI", "song bytes");
  user.write("COSMO1.VOL", "the old archive");
  // The list names the files of the archive in order, and the archive expected below has the same
  // order.
  user.write("COSMO1.VOL.TXT", cosmoListHeader("COSMO1.VOL") + "MUSIC.MNI\r\nSOUNDS.MNI\r\n");
  const BatchRunResult run = user.runBatch({"try", "SOUNDS.MNI", "--prepare", out.file("t")});
  ASSERT_EQ(run.exitStatus, 0) << run.stdErr;
  SoundArchive archive;
  parseSndFile(bank, archive);
  // The sound file goes into the archive as a save writes it, so the expected bytes are the bank
  // parsed and saved again, while the music goes in unchanged.
  const Bytes saved = buildSndSave(archive);
  EXPECT_EQ(readFile(out.file("t/game/COSMO1.VOL")),
            buildCosmoArchive({{"MUSIC.MNI", "song bytes"}, {"SOUNDS.MNI", saved}}));
}

TEST(TryInGame, RefusalsSayWhatIsMissing) {
  const Bytes bank = buildKeen1ShapedSnd();
  const ScratchFolder user, empty;
  user.write("SOUNDS.CK1", bank);
  // No KEEN1.EXE in the folder.
  const BatchRunResult noExe = user.runBatch({"try", "SOUNDS.CK1", "--prepare", empty.file("a")});
  EXPECT_EQ(noExe.exitStatus, 1);
  EXPECT_EQ(noExe.stdErr, "ombrelix-batch: KEEN1.EXE: Not found; the game cannot be started without its executable (--exe names "
                          "another)\n");
  // The refusal comes before the output folder is created.
  EXPECT_FALSE(fs::exists(empty.file("a")));
  // DOSBox not on the path.
  user.write("KEEN1.EXE", "MZ stand-in");
  BatchRunOptions options;
  // An empty folder as the whole PATH hides an installed DOSBox. The same folder is TMPDIR, so
  // finding it still empty at the end shows that no copy of the game was left there.
  options.env = {"PATH=" + empty.path(), "TMPDIR=" + empty.path()};
  const BatchRunResult noDosbox = user.runBatch({"try", "SOUNDS.CK1"}, options);
  EXPECT_EQ(noDosbox.exitStatus, 1);
  EXPECT_EQ(noDosbox.stdErr, "ombrelix-batch: DOSBox is not installed (apt install dosbox gets it)\n");
  EXPECT_TRUE(fs::is_empty(empty.path()));
}

// A Keen 4 folder whose executable is packed, and the archive beside it.
struct PackedKeen4 {
  // Built by its initializer before the constructor body runs, which needs its header and
  // dictionary for the image.
  AudiotFiles audio = buildCompressedAudio(keen4ShapedChunks());
  // The load image before packing, kept so that tests can work out the patched image they expect.
  Bytes image;
  Bytes packed;
  PackedKeen4() {
    image = loadImageWith(kKeen4Dictionary + 2000, {{kKeen4Header, audio.header}, {kKeen4Dictionary, audio.dictionary}});
    MzProgram program;
    program.image = image;
    packed = packLzexe(buildMzExecutable(program, 512), LzexeVersion::V090);
  }
};

TEST(PatchExe, PackedExecutableGivesAnMzFileWithTheSavedTablesInTheirSlots) {
  const PackedKeen4 game;
  const ScratchFolder user;
  user.write("KEEN4E.EXE", game.packed);
  user.write("AUDIO.CK4", game.audio.data);
  const BatchRunResult run = user.runBatch({"patch-exe", "AUDIO.CK4", "OUT.EXE"});
  ASSERT_EQ(run.exitStatus, 0) << run.stdErr;
  const Bytes exe = user.read("OUT.EXE");
  EXPECT_EQ(exe.substr(0, 2), "MZ");
  EXPECT_EQ(lzexeVersion(exe), LzexeVersion::NotPacked);
  const AudioLoadStep loaded = loadAudio(game.audio.data, game.audio.header, game.audio.dictionary, 4);
  SaveRequest r;
  r.archiveType = loaded.archiveType;
  r.gameIndex = 4;
  r.soundForm = SoundForm::Byte;
  r.name = "AUDIO";
  r.extension = ".CK4";
  r.huffman = loaded.huffman;
  const std::vector<std::pair<std::string, Bytes>> saved = buildSaveFiles(loaded.archive, r).value().files;
  const Bytes& header = *fileNamed(saved, "AUDIOHED.CK4");
  // Coded with the game's own dictionary: only the header goes in.
  EXPECT_EQ(fileNamed(saved, "AUDIODCT.CK4"), nullptr);
  Bytes expected = game.image;
  expected.replace(kKeen4Header, header.size(), header);
  const Bytes* dictionary = fileNamed(saved, "AUDIODCT.CK4");
  if (dictionary) expected.replace(kKeen4Dictionary, dictionary->size(), *dictionary);
  // Comparing the whole image, and not only the two places, shows that unpacking restored every
  // other byte and that the patch touched nothing else.
  EXPECT_EQ(exe.substr(size_t{readU16(exe, 8)} * 16), expected);
  // The report gives offsets within the load image, not the file, and sets the size of the new
  // header against that of the place it goes into.
  std::string text = "Wrote OUT.EXE: KEEN4E.EXE unpacked (it was packed with LZEXE 0.90), with\n"
                     "  audio header: " +
                     std::to_string(header.size()) + " bytes at 0x20DF0 of the load image, in a place of " +
                     std::to_string(game.audio.header.size()) + "\n";
  if (dictionary)
    text += "  audio dictionary: " + std::to_string(dictionary->size()) +
            " bytes at 0x354F6 of the load image, in a place of 1024\n";
  EXPECT_EQ(run.stdOut, text);
  // The result goes only to the named output; the executable it was made from stays packed as it
  // was.
  EXPECT_EQ(user.read("KEEN4E.EXE"), game.packed);
}

TEST(PatchExe, TheDictionaryBesideTheDataGoesInWhereTheSaveWritesNone) {
  // Data saved uncompressed before, with the pass-through AUDIODCT beside it
  // (ten bytes longer than a dictionary); the executable still holds the
  // game's header and dictionary.
  const PackedKeen4 game;
  const AudioLoadStep loaded = loadAudio(game.audio.data, game.audio.header, game.audio.dictionary, 4);
  // The same sounds saved uncompressed, so both the header's offsets and the dictionary differ
  // from those still in the executable.
  const AudioSave plain = buildAudioSave(loaded.archive, ArchiveType::AudioPassThrough, 4);
  const ScratchFolder user;
  user.write("KEEN4E.EXE", game.packed);
  user.write("AUDIO.CK4", plain.data);
  user.write("AUDIOHED.CK4", plain.header);
  user.write("AUDIODCT.CK4", passThroughDictionary() + "0123456789");
  const BatchRunResult run = user.runBatch({"patch-exe", "AUDIO.CK4", "OUT.EXE"});
  ASSERT_EQ(run.exitStatus, 0) << run.stdErr;
  const Bytes exe = user.read("OUT.EXE");
  Bytes expected = game.image;
  expected.replace(kKeen4Header, plain.header.size(), plain.header);
  // Only 1020 bytes are replaced: the ten digits added to the file beside the data must not reach
  // the executable, and the last four bytes of the 1024-byte place keep what the game had there.
  expected.replace(kKeen4Dictionary, 1020, passThroughDictionary());
  EXPECT_EQ(exe.substr(size_t{readU16(exe, 8)} * 16), expected);
}

TEST(PatchExe, AHeaderThatDoesNotFitIsRefusedAndNothingIsWritten) {
  // The AUDIOHED beside the data lists one chunk more than the executable's
  // header, which ends at the same data length.
  const PackedKeen4 game;
  const ScratchFolder user;
  user.write("KEEN4E.EXE", game.packed);
  user.write("AUDIO.CK4", game.audio.data);
  // Repeats the second 4-byte offset: 0, 10, 25 would become 0, 10, 10, 25. That adds an empty
  // chunk and four bytes while the last offset, the data length, stays the same, so only the size
  // of the header is at odds with the executable.
  user.write("AUDIOHED.CK4", game.audio.header.substr(0, 8) + game.audio.header.substr(4));
  user.write("AUDIODCT.CK4", game.audio.dictionary);
  const BatchRunResult run = user.runBatch({"patch-exe", "AUDIO.CK4", "OUT.EXE"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.stdErr.find("KEEN4E.EXE: The new audio header is " + std::to_string(game.audio.header.size() + 4) +
                            " bytes; its place in the executable holds " + std::to_string(game.audio.header.size()) +
                            ", so nothing was patched"),
            std::string::npos)
      << run.stdErr;
  // The refusal must come before the output is opened, or a partial executable could be left
  // behind.
  EXPECT_FALSE(user.exists("OUT.EXE"));

  // Nor is the executable itself ever the output.
  const BatchRunResult self = user.runBatch({"patch-exe", "AUDIO.CK4", "keen4e.exe"});
  // The output was named in lower case and the file on disk is in upper case, so the command has
  // to recognise the executable whatever the case of its name, as DOS would.
  EXPECT_EQ(self.exitStatus, 1);
  EXPECT_EQ(self.stdErr, "ombrelix-batch: keen4e.exe: Is the game's executable itself, which is never changed; name another file\n");
  EXPECT_EQ(user.read("KEEN4E.EXE"), game.packed);
}

}  // namespace
