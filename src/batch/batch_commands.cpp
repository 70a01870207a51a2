#include "batch/batch_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch/batch_files.h"

#ifndef OMBRELIX_VERSION
#define OMBRELIX_VERSION "unknown"
#endif

namespace {

const char kProgram[] = "ombrelix-batch";

const std::vector<BatchCommand> kCommands = {
    {"info", "FILE [--exe EXE]", "the game, the layout and every entry of a sound file",
     "Prints the game table row, the archive type and the counts of FILE, then one line per entry:\n"
     "its index, kind (pc, adlib, reserved, song), priority (- where the entry has none), name\n"
     "(in double quotes, or the game's own name in angle brackets where the file has none; bytes\n"
     "other than printable ASCII as \\xNN) and the length of its data in bytes.\n"
     "FILE is found as the editor finds it: the name's letters and the content decide the game,\n"
     "the header and dictionary are read from beside it or from the game's executable;\n"
     "--exe names another executable to take them from.\n",
     {"--exe"}, {}, 1, 1, runInfo},
    {"export", "FILE DIR [--format raw|wave|bitmap] [--exe EXE]", "every entry into DIR with LIST.TXT and LIST.DAT",
     "Writes every entry of FILE into the folder DIR (created when missing) as the editor's export\n"
     "of all does: SOUNDnnn files in the format chosen (raw data by default; songs are always IMF\n"
     "files, .WLF for Wolfenstein 3-D), LIST.TXT, LIST.DAT and LISTMORE.DAT. Either every file is\n"
     "written or, on an error, none.\n",
     {"--format", "--exe"}, {}, 2, 2, runExport},
    {"rebuild", "LIST.TXT OUTDIR [--exe EXE] [--uncompressed]", "a sound file rebuilt from an export's list into OUTDIR",
     "Rebuilds the sound file set of an export folder (its LIST.TXT with LIST.DAT and, when there,\n"
     "LISTMORE.DAT, or the folder itself) as the editor's rebuild does, and writes it into OUTDIR\n"
     "(created when missing): the sound file named after the game, its AUDIOHED and AUDIODCT\n"
     "where the layout has them, and PATCH.TXT when the game needs one and OUTDIR has none. The\n"
     "list itself is read, never changed.\n"
     "A compressed game's sounds are coded with the game's own dictionary, so that only the header\n"
     "needs patching: the one in the executable --exe names, else AUDIODCT or the game's executable\n"
     "in OUTDIR, else in the folder that holds the export folder (then a copy of it is written into\n"
     "OUTDIR as AUDIODCT). Without one, and with --uncompressed, the sounds are written uncoded\n"
     "with a pass-through AUDIODCT, which the executable must then be patched with as well.\n",
     {"--exe"}, {"--uncompressed"}, 2, 2, runRebuild},
    {"unpack", "ARCHIVE DIR", "every member of a COSMO-type archive into DIR, with the list file",
     "Writes every member of ARCHIVE (a .VOL, .STN, .CMP or VOLUME1A.MS archive) into DIR\n"
     "(created when missing), with the list file ARCHIVE.TXT that `pack` reads; empty members\n"
     "give no file. Only an archive of the games' shape (a 4000-byte directory of 200 slots, the\n"
     "members inside the file behind it) is unpacked, and a member name with a control byte, a\n"
     "folder, a drive or \"..\", the name of ARCHIVE or of its list file, or a name two members\n"
     "share refuses the whole archive before anything is written.\n",
     {}, {}, 2, 2, runUnpack},
    {"pack", "LISTFILE OUT", "a COSMO-type archive packed from a list file",
     "Packs the members that LISTFILE names (from LISTFILE's folder, in list order) into the\n"
     "COSMO-type archive OUT, as the editor does for a list file. A member that is a symbolic\n"
     "link or no regular file is refused.\n",
     {}, {}, 2, 2, runPack},
    {"render", "FILE INDEX OUT.WAV | SONG OUT.WAV | FILE --all DIR [--jobs N] [--exe EXE] [--rate 280|560|700]",
     "entries as heard, standard 16-bit WAV files",
     "Writes entry INDEX of FILE, or the song file SONG (.IMF, .WLF or a song by its content), as\n"
     "the editor's L export does: what Space plays, as a standard 16-bit mono WAV at 44100 Hz\n"
     "(songs at the game's tempo). With --all, every sound and song into the folder DIR (created\n"
     "when missing) as REC000.WAV, REC001.WAV ... (the number is the entry's index), as the\n"
     "editor's export of all does with (L)istening recordings; a song of more than 20 minutes is\n"
     "left out with a warning. The entries are rendered N at a time (--jobs; one per core of the\n"
     "machine by default), each file whole; the files are the same for any N. --rate plays the\n"
     "songs at 280, 560 or 700 ticks a second instead of the tempo the editor would take (see midi).\n",
     {"--exe", "--jobs", "--rate"}, {"--all"}, 2, 3, runRender},
    {"midi", "FILE INDEX OUT.MID | SONG OUT.MID [--exe EXE] [--rate 280|560|700]", "a song as a format-1 MIDI file",
     "Writes song INDEX of FILE, or the song file SONG (.IMF, .WLF or a song by its content), as\n"
     "the song editor's MIDI export does: one track per OPL voice, each key-on a note at the pitch\n"
     "of its F-number and block (pitch bend for the rest), a program change to the General MIDI\n"
     "instrument nearest to the voice's registers, and the tempo that makes the file last as long\n"
     "as the song at the game's rate: --rate (280, 560 or 700 ticks a second), or without it 700\n"
     "for Wolfenstein 3-D and .WLF files, 280 for Duke Nukem II (a song file beside NUKEM2.CMP,\n"
     "NUKEM2.EXE, AUDIOHED.MNI or AUDIOT.MNI), 560 otherwise.\n",
     {"--exe", "--rate"}, {}, 2, 3, runMidi},
    {"midi2imf", "IN.MID OUT.IMF [--rate 280|560|700] [--type 0|1]", "a MIDI file converted into an IMF song",
     "Converts the Standard MIDI File IN.MID (format 0 or 1) into an IMF song as the editor's I\n"
     "does, and prints the line that says what was converted. --rate is the game's IMF rate in\n"
     "ticks a second: 560 for the Keen 4-6 games, Bio Menace and Cosmo, 700 for Wolfenstein 3-D,\n"
     "280 for Duke Nukem II; without it, 700 when OUT ends .WLF, 280 when NUKEM2.CMP, NUKEM2.EXE,\n"
     "AUDIOHED.MNI or AUDIOT.MNI lies beside OUT, else 560. --type 1 writes the length word, the records and a tag naming\n"
     "IN.MID (what the AUDIO games and AdPlug read), --type 0 the records alone (what Cosmo and\n"
     "Duke Nukem II read); the default is 0 at 280 ticks a second, else 1.\n",
     {"--rate", "--type"}, {}, 2, 2, runMidiToImf},
    {"dro", "FILE INDEX OUT.DRO | SONG OUT.DRO [--exe EXE]", "a song or an AdLib sound as a DOSBox capture",
     "Writes song or AdLib sound INDEX of FILE, or the song file SONG, as a DOSBox Raw OPL capture\n"
     "(DRO version 2.0) as the editor's O export does: the register writes the game makes, each at\n"
     "its time rounded to the millisecond (songs at the game's tempo, an AdLib sound on one voice\n"
     "with a note every 1/140 s), after the game's own start-up write (waveform select on).\n",
     {"--exe"}, {}, 2, 3, runDro},
    {"vgm", "FILE INDEX OUT.VGM | SONG OUT.VGM [--exe EXE]", "a song or an AdLib sound as a VGM file",
     "Writes song or AdLib sound INDEX of FILE, or the song file SONG, as a VGM 1.51 file for the\n"
     "YM3812 (OPL2) at 3579545 Hz, as the editor's O export does: every write at its sample (44100 a\n"
     "second), the total sample count, no loop, and a GD3 tag naming the entry and the game.\n",
     {"--exe"}, {}, 2, 3, runVgm},
    {"instrument", "FILE INDEX OUT.SBI [--exe EXE]", "an AdLib sound's instrument as an SBI file",
     "Writes the instrument of AdLib sound INDEX of FILE as a Sound Blaster instrument file (SBI),\n"
     "named after the sound, as the editor's O export does: the eleven register bytes and the five\n"
     "bytes after them (voice, mode, three unused) in SBI's order; the block stays with the notes.\n",
     {"--exe"}, {}, 3, 3, runInstrument},
    {"dro2imf", "IN.DRO OUT.IMF [--rate 560|700|280]", "a DOSBox capture converted into an IMF song",
     "Converts the DOSBox capture IN.DRO (version 2.0 or 0.1) into an IMF song as the editor's I\n"
     "does, and prints the line that says what was converted. Every write of the first register\n"
     "bank becomes a record at its time rounded to the game's ticks (each time rounded on its own,\n"
     "so the song does not drift); writes to an OPL3's second bank are dropped and counted. --rate\n"
     "is the game's IMF rate as for midi2imf; at 280 the song is written as bare records (type 0),\n"
     "else with the length word and a tag naming IN.DRO.\n",
     {"--rate"}, {}, 2, 2, runDroToImf},
    {"patch-exe", "SOUNDFILE OUT.EXE [--exe EXE]", "the game's executable with the sounds patched in",
     "Writes OUT.EXE: the executable of SOUNDFILE's game (beside it, or EXE) with the audio header\n"
     "and dictionary (Keen 4-6, Keen Dreams) or the SND bank (Keen 2 and 3) of SOUNDFILE as a save\n"
     "writes them, each over the bytes the game reads it from. An LZEXE-packed executable is\n"
     "unpacked first, so OUT.EXE is a plain MZ file that DOS runs as the original. A header or\n"
     "bank larger than its place in the executable is refused with both sizes, and nothing is\n"
     "written. The executable itself is never changed.\n",
     {"--exe"}, {}, 2, 2, runPatchExe},
    {"try", "SOUNDFILE [--exe EXE] [--prepare DIR]", "the game started in DOSBox with the sounds of SOUNDFILE",
     "Copies the game folder (the folder of SOUNDFILE: its files, not its subfolders) into a new\n"
     "scratch folder, writes SOUNDFILE's sounds there in the form the game reads (the patched\n"
     "executable for the games whose executable holds them, as patch-exe writes it; the files a\n"
     "save writes for the others; the COSMO-type archive packed again when a list file beside\n"
     "SOUNDFILE names it as a member), writes a DOSBox configuration that mounts the copy as C:\n"
     "with Sound Blaster 16, AdLib and PC speaker sound and runs the game, and starts dosbox with\n"
     "it without waiting for it. The user's folder is never written. With --prepare, the copy\n"
     "goes into DIR/game (DIR new or empty) and the configuration into DIR/dosbox.conf, and\n"
     "DOSBox is not started.\n",
     {"--exe", "--prepare"}, {}, 1, 1, runTry},
    {"picture", "FILE INDEX OUT.PNG | SONG OUT.PNG [--width N] [--exe EXE]", "a song's notes over time as a PNG",
     "Draws song INDEX of FILE, or the song file SONG, as the song editor's view shows it: one lane\n"
     "per OPL voice (1 to 9) and one for the rhythm-mode drums (R) when the song uses them, each\n"
     "note a bar at its pitch (F-number, block and the carrier's multiplier) in the voice's colour,\n"
     "time from left to right over the whole song with a scale in seconds at the game's tempo.\n"
     "The PNG is N pixels wide (640 by default, 80 to 16384) and 16 pixels high per lane plus 16\n"
     "for the scale, in the 16 colours of the editor.\n",
     {"--width", "--exe"}, {}, 2, 3, runPicture},
};

std::string usageOf(const BatchCommand& c) { return std::string(kProgram) + " " + c.name + " " + c.arguments; }

std::string programHelp() {
  std::string text = std::string("Usage: ") + kProgram + " COMMAND ARGUMENTS...\n" +
                     "The sound files of DOS games (Commander Keen, Wolfenstein 3-D, Cosmo, Duke Nukem ...)\n"
                     "on the command line, read and written as the Ombrelix editor does.\n\nCommands:\n";
  for (const BatchCommand& c : kCommands)
    text += std::string("  ") + c.name + " " + c.arguments + "\n      " + c.summary + "\n";
  text += std::string("\nOptions:\n") +
          "  --help      this text; `ombrelix-batch COMMAND --help` explains one command\n"
          "  --version   the version\n\n"
          "Exit status: 0 on success, 1 on any error, which one line on standard error\n"
          "names with the file and the cause. See ombrelix-batch(1).\n";
  return text;
}

int finish(const BatchResult& result) {
  if (result) return 0;
  std::fprintf(stderr, "%s\n", errorLine(result.error()).c_str());
  return 1;
}

}  // namespace

std::optional<std::string> CommandArguments::option(const std::string& name) const {
  const auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

const std::vector<BatchCommand>& batchCommands() { return kCommands; }

Result<CommandArguments, BatchError> parseArguments(const BatchCommand& c, const std::vector<std::string>& args) {
  CommandArguments parsed;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnd || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      parsed.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    const size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    const auto named = [&name](const std::vector<std::string>& options) {
      for (const std::string& o : options)
        if (o == name) return true;
      return false;
    };
    const std::string seeHelp = " (" + std::string(kProgram) + " " + c.name + " --help lists its options)";
    if (named(c.flagOptions)) {
      if (eq != std::string::npos) return batchFailure("", name + " takes no value" + seeHelp);
      parsed.options[name] = "";
      continue;
    }
    if (!named(c.valueOptions)) return batchFailure("", "Unknown option " + name + seeHelp);
    if (eq != std::string::npos) {
      parsed.options[name] = a.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      parsed.options[name] = args[++i];
    } else {
      return batchFailure("", name + " needs a value" + seeHelp);
    }
  }
  if (parsed.positional.size() < c.minPositional || parsed.positional.size() > c.maxPositional)
    return batchFailure("", "Usage: " + usageOf(c));
  return parsed;
}

Failure<BatchError> usageFailure(const std::string& commandName) {
  for (const BatchCommand& c : kCommands)
    if (commandName == c.name) return batchFailure("", "Usage: " + usageOf(c));
  return batchFailure("", "Usage: " + std::string(kProgram) + " " + commandName);
}

int runBatch(const std::vector<std::string>& arguments) {
  if (arguments.empty())
    return finish(batchFailure("", std::string("No command given (") + kProgram + " --help lists them)"));
  const std::string& first = arguments[0];
  const bool help = first == "--help" || first == "-h";
  if ((help || first == "--version") && arguments.size() > 1)
    return finish(batchFailure("", first + " takes no arguments (" + kProgram + " COMMAND --help explains one command)"));
  if (help) return finish(printOutput(programHelp()));
  if (first == "--version") return finish(printOutput(std::string(kProgram) + " " + OMBRELIX_VERSION + "\n"));
  for (const BatchCommand& c : kCommands) {
    if (first != c.name) continue;
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    for (const std::string& a : rest) {
      if (a == "--") break;
      if (a == "--help" || a == "-h")
        return finish(printOutput("Usage: " + usageOf(c) + "\n" + c.help));
    }
    const Result<CommandArguments, BatchError> parsed = parseArguments(c, rest);
    if (!parsed) return finish(failure(parsed.error()));
    // An executable named is read whether or not the file turns out to need it.
    if (const std::optional<std::string> exe = parsed.value().option("--exe")) {
      const Result<Bytes, BatchError> read = readInputFile(*exe);
      if (!read) return finish(failure(read.error()));
    }
    return finish(c.run(parsed.value()));
  }
  return finish(batchFailure("", "No command " + first + " (" + kProgram + " --help lists them)"));
}

BatchResult printOutput(const std::string& text) {
  errno = 0;
  const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (!ok) return batchFailure("standard output", errno ? std::strerror(errno) : "Cannot be written");
  return {};
}
