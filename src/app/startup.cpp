#include "app/startup.h"

#include <cstdio>
#include <exception>

#include "app/command_loop.h"
#include "app/errors.h"
#include "app/file_access.h"
#include "app/identify.h"
#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "archive/game_table.h"
#include "archive/identify.h"
#include "console/dialogs.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "platform/termination.h"
#include "player/player.h"
#include "screens/cosmo_archive.h"
#include "screens/rebuild.h"
#include "screens/song_editor.h"

namespace {

[[noreturn]] void acknowledgeAndExit(Console& console, const std::string& message) {
  acknowledge(console, message);
  exitProgram();
}

// Cuts the SND data out of a game executable into a SOUNDS file beside it.
[[noreturn]] void extractSoundData(Console& console, OpenedFile& file) {
  printText(console, "Extracting sound data...\n");
  const int row = executableRow(file.target);
  if (row > 0) {
    file.gameIndex = static_cast<int16_t>(row);
    file.extension = rowExtension(row);
  } else {
    file.extension = ".SND";
  }
  const Bytes image = searchableExecutable(console, file.folder + file.target, file.fileBytes);
  const Result<Bytes, ErrorCode> sounds = cutSndData(image);
  if (!sounds) reportError(console, file.folder + file.target, sounds.error());
  const std::string written = file.folder + "SOUNDS" + file.extension;
  const bool ok = writeWholeFile(console, written, sounds.value());
  if (ok) printText(console, "Wrote " + written + ".\n");
  endRun(console, ok ? 0 : 1);
}

// A lone IMF file is edited as the one song of an archive of its own.
[[noreturn]] void editLoneSong(Workspace& ws) {
  SoundArchive& a = ws.archive;
  a.pcCount = 1;
  a.entryCount = 3;
  a.firstSong = 3;
  a.songCount = 1;
  ws.selection.selectedRow = 3;
  a.entries[3].data = ws.file.fileBytes;
  bool dukeNukem2 = false;
  for (const char* name : kDukeNukem2Files) dukeNukem2 = dukeNukem2 || fileExists(ws.file.folder + name);
  ws.file.songTempo = songTempoFor(0, ws.file.target, dukeNukem2);
  startHistory(ws.history, a);
  setWindowTitle(ws.console, windowTitle(ws.file.shownName, false));
  editSong(ws, SongEditorEnd::EndsRun);
  exitProgram();
}

}  // namespace

void startProgram(Workspace& ws, const std::string& commandLine) {
  // 1, 2: the console is open and the defaults are set by the caller.
  std::string given = commandLine;
  ws.file.target = upperCase(commandLine);
  if (ws.file.target.empty()) {
    if (fileExists("OMBRELIX.TXT")) {
      const std::string last = startFileLine(readFileBytes("OMBRELIX.TXT").value_or(Bytes()));
      ws.file.target = last;
      given = last;
    }
    if (ws.file.target.size() < 4) {
      printText(ws.console, "No file to open. Start Ombrelix with the file's name: ombrelix AUDIO.CK4\n");
      printText(ws.console, "(a sound file, an export's LIST.TXT, a COSMO-type archive, a game's .EXE or a\n");
      printText(ws.console, "song), or choose \"Open with Ombrelix\" on the file in the desktop's file\n");
      printText(ws.console, "manager. The last line of an OMBRELIX.TXT in this folder can name the file too.\n");
      acknowledgeAndExit(ws.console, "HELP.md tells more. Press Enter to leave.");
    }
  }
  if (ws.file.target.size() < 4 || ws.file.target[ws.file.target.size() - 4] != '.') {
    ws.file.target += "\\LIST.TXT";
    given += "\\LIST.TXT";
  }
  // A save that a killed run left half done is put right before anything is read.
  const size_t folderEnd = ws.file.target.find_last_of("\\/");
  recoverFolderChanges(ws.console, folderEnd == std::string::npos ? "" : ws.file.target.substr(0, folderEnd + 1));
  requireFile(ws.console, ws.file.target);
  ws.file.fileBytes = readWholeFile(ws.console, ws.file.target);
  ws.file.extension = lastChars(ws.file.target, 4);
  const size_t split = ws.file.target.find_last_of("\\/");
  if (split != std::string::npos) {
    ws.file.folder = ws.file.target.substr(0, split + 1);
    ws.file.target = ws.file.target.substr(split + 1);
  }
  // Upper-casing keeps every character in its place, so the split fits the given path too.
  ws.file.shownFolder = given.substr(0, ws.file.folder.size());
  ws.file.shownName = given.substr(ws.file.folder.size());
  // A dictionary or header file given: the data file beside it is opened.
  const std::string dataFile = dataFileOf(ws.file.folder, ws.file.target, ws.file.extension);
  if (dataFile != ws.file.target) {
    ws.file.target = dataFile;
    requireFile(ws.console, ws.file.folder + ws.file.target);
    ws.file.fileBytes = readWholeFile(ws.console, ws.file.folder + ws.file.target);
    ws.file.shownName = ws.file.target;
  }

  // The runs on archives and lists need no player.
  const FileRun run = fileRunOf(ws.file.target, ws.file.extension, ws.file.fileBytes, filesBeside(ws.file));
  if (run == FileRun::ListRebuild) rebuildFromList(ws);
  if (run == FileRun::CosmoUnpack) extractCosmoArchive(ws.console, ws.file);

  unpackPlayer(ws.console, ws.player);

  switch (run) {
    case FileRun::SingleSound: acknowledgeAndExit(ws.console, "Not yet functional");
    case FileRun::Executable: extractSoundData(ws.console, ws.file);
    case FileRun::LoneSong: editLoneSong(ws);
    case FileRun::CosmoPack: createCosmoArchive(ws.console, ws.file);
    case FileRun::ListRebuild:
    case FileRun::CosmoUnpack:
    case FileRun::SoundFile: break;
  }
  identify(ws);
  commandLoop(ws);
}

int runProgram(Workspace& ws, const std::string& commandLine) {
  installTerminationHandlers();
  try {
    openConsole(ws.console);
    startProgram(ws, commandLine);
  } catch (const ProgramExit& end) {
    cleanUp(ws);
    return end.status;
  } catch (const CommandFailed&) {
    // A mistake before anything was loaded (or in a run that ends by itself)
    // ends the program; its message stays readable in the terminal.
    ws.console.keepLogAfterExit = true;
    cleanUp(ws);
    return 1;
  } catch (const std::exception& fault) {
    // A fault of the program itself, told apart from a file it cannot open.
    constexpr int kInternalFault = 70;
    cleanUp(ws);
    std::fprintf(stderr, "ombrelix: %s\n", fault.what());
    return kInternalFault;
  }
}
