#include "app/errors.h"

#include "app/workspace.h"
#include "console/dialogs.h"
#include "platform/files.h"
#include "platform/program_exit.h"

namespace {

const char* const kMessages[28] = {
    nullptr,
    "File not found!\n",
    "I cannot import an IMF file into a PC or adlib sound slot!\n",
    "I cannot import a pc\\adlib sound into an IMF song slot!\n",
    "I cannot import a wave or bitmap image into an IMF song slot!\n",
    "I don't recognize this file as being raw sound data!\n",
    nullptr,  // 6 to 9 name the file or a number
    nullptr,
    nullptr,
    nullptr,
    "Wave file is not a Ombrelix produced file and cannot currently be imported. Sorry.\n",
    "No sound data in file!\n",
    "Bitmap must be monochrome (Black and white) Please save it as this before importing.\n",
    "Bitmap must be 256 pixels high to contain sensible sound data. Please fix this.\n",
    nullptr,  // 14 carries a size
    "Audio header length error! Doesn't contain a whole number of sound pointers!\n",
    "No audio dictionary for decompression found!\n",
    "Segment start cannot be after song end!\n",
    "Segment start cannot be after segment end!\n",
    "No audio header found!\n",
    "No audio header found in executable. Make sure it is UNLZEXE'd!\n",
    "Audio header data unreadable.\n",
    "No audio dictionary found in executable, what the hell user?\n",
    "Not enough or too many adlib sounds to match PC sounds!\n",
    "Unable to identify episode sounds belong to! Possibly this is\ndue to a renamed sound file?\n",
    "Invalid filename! 8.3 names are preferred, nothing fancy please!\n",
    "File is not a valid LIST file!\n",
    "Not a valid COSMO list file!\n",
};

std::string messageOf(const Workspace& ws, const std::string& fileName, ErrorCode code) {
  switch (code) {
    case ErrorCode::NoExtension: return "No extension for file name: " + fileName + "\n";
    case ErrorCode::NameTooLong: return "File name too long (Max 12 chars including extension.): " + fileName + "\n";
    case ErrorCode::NameTooShort: return "File name too short: " + fileName + "\n";
    case ErrorCode::SoundFileTooLong:
      return "Sound file exceeded maximum allowable file length of" + numberText(ws.listWord) +
             " \nPlease use smaller\\shorter\\less sounds when importing!\n";
    case ErrorCode::NotImfLength: {
      // The size is that of the file concerned.
      const int64_t size = fileLength(ws.folder + fileName) >= 0 ? fileLength(ws.folder + fileName) : 0;
      return "File length error, file does not appear to be an IMF file! Size:" + numberText(size) +
             numberText(size % 4) + "\n";
    }
    default: break;
  }
  const int number = static_cast<int>(code);
  if (number >= 1 && number <= 27 && kMessages[number]) return kMessages[number];
  return {};
}

}  // namespace

void readKey(Workspace& ws) {
  ws.lastKey.clear();
  ws.lastKey = readKeyText(ws.console);
}

void cleanUp(Workspace& ws) {
  // Delete what this run wrote, in the order the package names them.
  static const char* const kOrder[] = {"PLAYSOUND.DAT", "PLAYSND.BAT", "VOXTRAM.EXE", "SDL.DLL"};
  for (const char* name : kOrder)
    for (const auto& written : ws.playerFilesWritten)
      if (written == name) removeFile(name);
  ws.playerFilesWritten.clear();
  closeConsole(ws.console);
}

void exitProgram() { throw ProgramExit{0}; }

void reportProblem(Workspace& ws, const std::string& fileName, const std::string& message) {
  clearScreen(ws.console);
  printText(ws.console, std::string(40, '*') + "\n");
  printText(ws.console, "ERROR WITH FILE " + fileName + "\n");
  printText(ws.console, std::string(40, '*') + "\r\n\n");
  printText(ws.console, message);
  readKey(ws);
  exitProgram();
}

void reportError(Workspace& ws, const std::string& fileName, ErrorCode code) {
  reportProblem(ws, fileName, messageOf(ws, fileName, code));
}

void showNotice(Workspace& ws, const std::string& text) {
  printText(ws.console, text + "\nPress any key to continue.\n");
  readKey(ws);
}
