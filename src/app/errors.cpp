#include "app/errors.h"

#include "console/dialogs.h"
#include "platform/bytes.h"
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

std::string messageOf(const std::string& fileName, ErrorCode code, int64_t number) {
  switch (code) {
    case ErrorCode::NoExtension: return "No extension for file name: " + fileName + "\n";
    case ErrorCode::NameTooLong: return "File name too long (Max 12 chars including extension.): " + fileName + "\n";
    case ErrorCode::NameTooShort: return "File name too short: " + fileName + "\n";
    case ErrorCode::SoundFileTooLong:
      return "Sound file exceeded maximum allowable file length of" + numberText(number) +
             " \nPlease use smaller\\shorter\\less sounds when importing!\n";
    case ErrorCode::NotImfLength:
      return "File length error, file does not appear to be an IMF file! Size:" + numberText(number) +
             numberText(number % 4) + "\n";
    default: break;
  }
  const int index = static_cast<int>(code);
  if (index >= 1 && index <= 27 && kMessages[index]) return kMessages[index];
  return {};
}

void showErrorScreen(Console& console, const std::string& fileName, const std::string& message) {
  clearScreen(console);
  printText(console, std::string(40, '*') + "\n");
  printText(console, "ERROR WITH FILE ");
  printGlyphs(console, fileName);
  printText(console, "\n");
  printText(console, std::string(40, '*') + "\r\n\n");
  printMessage(console, message);
  readKeyText(console);
}

}  // namespace

void exitProgram() { throw ProgramExit{0}; }

void endRun(Console& console, int status) {
  printText(console, std::string(console.cursorColumn > 0 ? "\n" : "") + "Press any key.");
  readKeyText(console);
  console.keepLogAfterExit = true;
  throw ProgramExit{status};
}

void reportProblem(Console& console, const std::string& fileName, const std::string& message) {
  showErrorScreen(console, fileName, message);
  throw CommandFailed{};
}

void showUnexpectedFault(Console& console, const std::string& fileName, const std::exception& fault) {
  showErrorScreen(console, fileName,
                  std::string("The command stopped on an unexpected fault (") + fault.what() +
                      ") and was undone.\n");
}

void reportError(Console& console, const std::string& fileName, ErrorCode code, int64_t number) {
  reportProblem(console, fileName, messageOf(fileName, code, number));
}

void showNotice(Console& console, const std::string& text) {
  printMessage(console, text + "\nPress any key to continue.\n");
  readKeyText(console);
}
