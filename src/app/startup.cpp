#include "app/startup.h"

#include <algorithm>

#include "app/command_loop.h"
#include "app/errors.h"
#include "app/file_access.h"
#include "app/game_table.h"
#include "app/identify.h"
#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "exchange/cosmo_archive.h"
#include "exchange/rebuild.h"
#include "music/song_editor.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "player/player.h"

namespace {

[[noreturn]] void acknowledgeAndExit(Workspace& ws, const std::string& message) {
  askLine(ws.console, message, false);
  exitProgram();
}

// Cuts the SND data out of a game executable into a SOUNDS file beside it.
[[noreturn]] void extractSoundData(Workspace& ws) {
  printText(ws.console, "Extracting sound data...\n");
  int row = 0;
  for (int g = 1; g <= kGameRows; ++g)
    if (ws.file.target == std::string(gameRow(g).name) + ".EXE") row = g;
  if (row > 0) {
    ws.file.gameIndex = static_cast<int16_t>(row);
    std::string letters = extensionLetters(row);
    letters.erase(0, letters.find_first_not_of(' ') == std::string::npos ? letters.size() : letters.find_first_not_of(' '));
    ws.file.extension = "." + letters;
  } else {
    ws.file.extension = ".SND";
  }
  size_t at = ws.file.fileBytes.find(Bytes("SND\0", 4));
  if (at == Bytes::npos) at = ws.file.fileBytes.find(Bytes("SPK\0", 4));
  if (at == Bytes::npos) reportError(ws.console, ws.file.folder + ws.file.target, ErrorCode::NoSoundData);
  const int16_t length = readS16(ws.file.fileBytes, static_cast<int64_t>(at) + 4);
  const Bytes rest = sliceFrom(ws.file.fileBytes, static_cast<int64_t>(at));
  // The length field of some games is smaller than the end of their last
  // sound: the cut reaches at least that end, so no sound loses its tail.
  const Bytes sounds = length < 0 ? rest : sliceBytes(rest, 0, std::max<int64_t>(length, sndSoundsEnd(rest)));
  writeWholeFile(ws.console, ws.file.folder + "SOUNDS" + ws.file.extension, sounds);
  exitProgram();
}

}  // namespace

void startProgram(Workspace& ws, const std::string& commandLine) {
  // 1, 2: the console is open and the defaults are set by the caller.
  ws.file.target = upperCase(commandLine);
  if (ws.file.target.empty()) {
    if (fileExists("OMBRELIX.TXT")) {
      const Bytes text = readFileBytes("OMBRELIX.TXT").value_or(Bytes());
      // The last line read counts, an empty one too.
      std::string last;
      size_t i = 0;
      while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == Bytes::npos) end = text.size();
        last = text.substr(i, end - i);
        i = end;
        if (i < text.size()) i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      }
      ws.file.target = last;
    }
    if (ws.file.target.size() < 4) {
      printText(ws.console, "To use Ombrelix, just drag-and-drop the soundfile (Or data, executable file\n");
      printText(ws.console, "or LIST.TXT file containing sound data) onto Ombrelix. You CAN use .BAT files\n");
      acknowledgeAndExit(ws, "as well, or write something in OMBRELIX.TXT. For help see included help file.");
    }
  }
  if (ws.file.target.size() < 4 || ws.file.target[ws.file.target.size() - 4] != '.') ws.file.target += "\\LIST.TXT";
  requireFile(ws.console, ws.file.target);
  ws.file.fileBytes = readWholeFile(ws.console, ws.file.target);
  ws.file.extension = lastChars(ws.file.target, 4);
  const size_t split = ws.file.target.find_last_of("\\/");
  if (split != std::string::npos) {
    ws.file.folder = ws.file.target.substr(0, split + 1);
    ws.file.target = ws.file.target.substr(split + 1);
  }
  if (containsText(ws.file.target, "AUDIODCT") || containsText(ws.file.target, "AUDIOHED")) {
    ws.file.target = "AUDIO" + ws.file.extension;
    if (!fileExists(ws.file.folder + ws.file.target)) {
      ws.file.target = "AUDIOT" + ws.file.extension;
      requireFile(ws.console, ws.file.folder + ws.file.target);
    }
    ws.file.fileBytes = readWholeFile(ws.console, ws.file.folder + ws.file.target);
  }

  const std::string& name = ws.file.target;
  if (containsText(name, "LIST.TXT")) rebuildFromList(ws);
  if (containsText(name, "VOLUME1A.MS")) extractCosmoArchive(ws);
  if (containsText(name, "COSMO") && (ws.file.extension == ".VOL" || ws.file.extension == ".STN")) extractCosmoArchive(ws);
  if (containsText(name, "NUKEM2") && ws.file.extension == ".CMP") extractCosmoArchive(ws);

  unpackPlayer(ws.console, ws.player);

  if (ws.file.extension == ".BMP" || ws.file.extension == ".WAV") acknowledgeAndExit(ws, "Not yet functional");
  if (ws.file.extension == ".EXE") extractSoundData(ws);
  if (ws.file.extension == ".IMF") {
    SoundArchive& a = ws.archive;
    a.pcCount = 1;
    a.entryCount = 3;
    a.firstSong = 3;
    a.songCount = 1;
    ws.selection.selectedRow = 3;
    a.entries[3].data = ws.file.fileBytes;
    editSong(ws);
    exitProgram();
  }
  if (ws.file.extension == ".TXT") createCosmoArchive(ws);

  identify(ws);
  commandLoop(ws);
}

int runProgram(Workspace& ws, const std::string& commandLine) {
  try {
    openConsole(ws.console);
    startProgram(ws, commandLine);
  } catch (const ProgramExit& end) {
    cleanUp(ws);
    return end.status;
  }
}
