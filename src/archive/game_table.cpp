#include "archive/game_table.h"

#include <algorithm>
#include <cstring>

const char kGameExtensions[] =
    "CK1CK2CK3CK4CK5CK6AUDDAVDD2DD2NINMNIMNIMNISNDSNDSNDDN1DN2DN3XXXWR1  8HOVPARROVSLOPARXXXXXX---C3D---BM1BM2BM3DD3DD4---"
    "SNDWL1WL2WL3END   ABS";
static_assert(sizeof(kGameExtensions) == 139);

namespace {

std::string upperCaseAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

constexpr ArchiveType kNone = ArchiveType::Unknown, kSnd = ArchiveType::Snd, kPlain = ArchiveType::AudioPlain,
                      kHuffman = ArchiveType::AudioHuffman, kUnsupported = ArchiveType::Unsupported;
// IMF ticks per second: the Keen 4-6 engine's timer runs at 8 x 70 Hz while
// music plays, Wolfenstein 3-D's at 10 x 70 Hz, Duke Nukem II's at 280 Hz.
// Games without songs, and rows not known, get the Keen rate.
constexpr int32_t kKeenTempo = 560, kWolfensteinTempo = 700, kDukeNukem2Tempo = 280;

const GameProfile kRows[kGameRows] = {
    {"KEEN1", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"KEEN2", kSnd, 75568, 0, 0, 0, 0, kKeenTempo},
    {"KEEN3", kSnd, 80496, 0, 0, 0, 0, kKeenTempo},
    {"KEEN4E", kHuffman, 134640, 218358, 51349, 36079, 156, kKeenTempo},
    {"KEEN5E", kHuffman, 138368, 220868, 48965, 35937, 192, kKeenTempo},
    {"KEEN6", kHuffman, 134224, 225006, 51795, 35529, 180, kKeenTempo},
    {"KDREAMS", kHuffman, 141440, 172098, 0, 0, 85, kKeenTempo},
    {"START", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"DAVE2", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"HAUNTED", kSnd, 153504, 0, 0, 0, 0, kKeenTempo},
    {"SHADOW", kSnd, 66154, 0, 0, 0, 0, kKeenTempo},
    {"COSMO1", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"COSMO2", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"COSMO3", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"CC1", kUnsupported, 0, 0, 0, 0, 0, kKeenTempo},
    {"CC2", kUnsupported, 0, 0, 0, 0, 0, kKeenTempo},
    {"CC3", kUnsupported, 0, 0, 0, 0, 0, kKeenTempo},
    {"DN1", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"DN2", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"DN3", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"NUKEM2", kSnd, 0, 0, 0, 0, 0, kDukeNukem2Tempo},
    {"WR1", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"MR1", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"NOAH3D", kHuffman, 0, 0, 0, 0, 0, kWolfensteinTempo},
    {"PW1", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"ROVER", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"SLORDAX", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"---", kNone, 0, 0, 0, 0, 0, kKeenTempo},
    {"---", kNone, 0, 0, 0, 0, 0, kKeenTempo},
    {"XXX", kNone, 0, 0, 0, 0, 0, kKeenTempo},
    {"XXX", kNone, 0, 0, 0, 0, 0, kKeenTempo},
    {"CAT3D", kHuffman, 0, 0, 0, 0, 0, kKeenTempo},
    {"---", kNone, 0, 0, 0, 0, 0, kKeenTempo},
    {"BMENACE1", kPlain, 0, 0, 0, 0, 0, kKeenTempo},
    {"BMENACE2", kPlain, 0, 0, 0, 0, 0, kKeenTempo},
    {"BMENACE3", kPlain, 0, 0, 0, 0, 0, kKeenTempo},
    {"DAVE", kHuffman, 130336, 169404, 0, 0, 0, kKeenTempo},
    {"DAVEGAME", kHuffman, 0, 0, 0, 0, 0, kKeenTempo},
    {"---", kNone, 0, 0, 0, 0, 0, kKeenTempo},
    {"STRYKER", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"STRYKER", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"STRYKER", kSnd, 0, 0, 0, 0, 0, kKeenTempo},
    {"WOLF3D", kHuffman, 0, 0, 0, 0, 0, kWolfensteinTempo},
    {"WOLF3D", kHuffman, 0, 0, 0, 0, 0, kWolfensteinTempo},
    {"WOLF3D", kHuffman, 0, 0, 0, 0, 0, kWolfensteinTempo},
    // Catacomb Abyss: AUDIO.ABS compressed, its header and dictionary inside
    // CATABYSS.EXE.
    {"CATABYSS", kHuffman, 0, 0, 0, 0, 0, kKeenTempo},
};

const GameProfile kNoRow = {"", kNone, 0, 0, 0, 0, 0, kKeenTempo};

}  // namespace

const GameProfile& gameRow(int index) { return index >= 1 && index <= kGameRows ? kRows[index - 1] : kNoRow; }

std::string extensionLetters(int index) {
  const size_t len = std::strlen(kGameExtensions);
  if (index < 1 || static_cast<size_t>(3 * index) > len) return {};
  const std::string letters(kGameExtensions + 3 * index - 3, 3);
  // Row 45 has no letters: three blanks hold its place before row 46's.
  return letters == "   " ? std::string() : letters;
}

std::string rowExtension(int index) {
  std::string letters = extensionLetters(index);
  letters.erase(0, std::min(letters.size(), letters.find_first_not_of(' ')));
  return "." + letters;
}

int executableRow(const std::string& fileName) {
  int row = 0;
  for (int g = 1; g <= kGameRows; ++g)
    if (fileName == std::string(gameRow(g).name) + ".EXE") row = g;
  return row;
}

int32_t songTempoFor(int gameIndex, const std::string& loneSongName, bool dukeNukem2Beside) {
  if (gameIndex >= 1 && gameIndex <= kGameRows) return kRows[gameIndex - 1].songTempo;
  if (loneSongName.size() >= 4 && upperCaseAscii(loneSongName.substr(loneSongName.size() - 4)) == ".WLF")
    return kWolfensteinTempo;
  return dukeNukem2Beside ? kDukeNukem2Tempo : kKeenTempo;
}

int32_t archiveSongTempo(int gameIndex, const std::string& extension) {
  static constexpr const char* kWolfensteinFamily[] = {".WL1", ".WL2", ".WL3", ".WL4", ".WL5", ".WL6", ".SOD", ".SDM"};
  const std::string upper = upperCaseAscii(extension);
  for (const char* e : kWolfensteinFamily)
    if (upper == e) return kWolfensteinTempo;
  return songTempoFor(gameIndex);
}

std::string songFileExtension(int32_t ticksPerSecond) { return ticksPerSecond == kWolfensteinTempo ? ".WLF" : ".IMF"; }

int rowOfLetters(const std::string& letters) {
  const size_t at = letters.empty() ? std::string::npos : std::string(kGameExtensions).find(letters);
  return at == std::string::npos ? 0 : static_cast<int>(at + 3) / 3;
}

int audiotTwinRow(int row) {
  constexpr int kWolfenstein = 43, kDukeNukem2 = 21;
  if (row == 41 || row == 42) return kWolfenstein;
  if (row >= 12 && row <= 14) return kDukeNukem2;
  return 0;
}

bool readsBareSongs(int row) { return (row >= 12 && row <= 14) || row == 21; }
