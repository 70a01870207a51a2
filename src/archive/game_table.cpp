#include "archive/game_table.h"

#include <algorithm>
#include <cstring>

const char kGameExtensions[] =
    "CK1CK2CK3CK4CK5CK6AUDDAVDD2DD2NINMNIMNIMNISNDSNDSNDDN1DN2DN3XXXWR1  8HOVPARROVSLOPARXXXXXX---C3D---BM1BM2BM3DD3DD4---"
    "SNDWL1WL2WL3END";
static_assert(sizeof(kGameExtensions) == 133);

namespace {

constexpr ArchiveType kNone = ArchiveType::Unknown, kSnd = ArchiveType::Snd, kPlain = ArchiveType::AudioPlain,
                      kHuffman = ArchiveType::AudioHuffman, kUnsupported = ArchiveType::Unsupported;

const GameProfile kRows[kGameRows] = {
    {"KEEN1", kSnd, 0, 0, 0, 0, 0},
    {"KEEN2", kSnd, 75568, 0, 0, 0, 0},
    {"KEEN3", kSnd, 80496, 0, 0, 0, 0},
    {"KEEN4E", kHuffman, 134640, 218358, 51349, 36079, 156},
    {"KEEN5E", kHuffman, 138368, 220868, 48965, 35937, 192},
    {"KEEN6", kHuffman, 134224, 225006, 51795, 35529, 180},
    {"KDREAMS", kHuffman, 141440, 172098, 0, 0, 85},
    {"START", kSnd, 0, 0, 0, 0, 0},
    {"DAVE2", kSnd, 0, 0, 0, 0, 0},
    {"HAUNTED", kSnd, 153504, 0, 0, 0, 0},
    {"SHADOW", kSnd, 66154, 0, 0, 0, 0},
    {"COSMO1", kSnd, 0, 0, 0, 0, 0},
    {"COSMO2", kSnd, 0, 0, 0, 0, 0},
    {"COSMO3", kSnd, 0, 0, 0, 0, 0},
    {"CC1", kUnsupported, 0, 0, 0, 0, 0},
    {"CC2", kUnsupported, 0, 0, 0, 0, 0},
    {"CC3", kUnsupported, 0, 0, 0, 0, 0},
    {"DN1", kSnd, 0, 0, 0, 0, 0},
    {"DN2", kSnd, 0, 0, 0, 0, 0},
    {"DN3", kSnd, 0, 0, 0, 0, 0},
    {"NUKEM2", kSnd, 0, 0, 0, 0, 0},
    {"WR1", kSnd, 0, 0, 0, 0, 0},
    {"MR1", kSnd, 0, 0, 0, 0, 0},
    {"NOAH3D", kHuffman, 0, 0, 0, 0, 0},
    {"PW1", kSnd, 0, 0, 0, 0, 0},
    {"ROVER", kSnd, 0, 0, 0, 0, 0},
    {"SLORDAX", kSnd, 0, 0, 0, 0, 0},
    {"---", kNone, 0, 0, 0, 0, 0},
    {"---", kNone, 0, 0, 0, 0, 0},
    {"XXX", kNone, 0, 0, 0, 0, 0},
    {"XXX", kNone, 0, 0, 0, 0, 0},
    {"CAT3D", kHuffman, 0, 0, 0, 0, 0},
    {"---", kNone, 0, 0, 0, 0, 0},
    {"BMENACE1", kPlain, 0, 0, 0, 0, 0},
    {"BMENACE2", kPlain, 0, 0, 0, 0, 0},
    {"BMENACE3", kPlain, 0, 0, 0, 0, 0},
    {"DAVE", kHuffman, 130336, 169404, 0, 0, 0},
    {"DAVEGAME", kHuffman, 0, 0, 0, 0, 0},
    {"---", kNone, 0, 0, 0, 0, 0},
    {"STRYKER", kSnd, 0, 0, 0, 0, 0},
    {"STRYKER", kSnd, 0, 0, 0, 0, 0},
    {"STRYKER", kSnd, 0, 0, 0, 0, 0},
    {"WOLF3D", kHuffman, 0, 0, 0, 0, 0},
    {"WOLF3D", kHuffman, 0, 0, 0, 0, 0},
    {"WOLF3D", kHuffman, 0, 0, 0, 0, 0},
};

const GameProfile kNoRow = {"", kNone, 0, 0, 0, 0, 0};

}  // namespace

const GameProfile& gameRow(int index) { return index >= 1 && index <= kGameRows ? kRows[index - 1] : kNoRow; }

std::string extensionLetters(int index) {
  const size_t len = std::strlen(kGameExtensions);
  if (index < 1 || static_cast<size_t>(3 * index) > len) return {};
  return std::string(kGameExtensions + 3 * index - 3, 3);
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

bool holdsSoundPairsOnly(int row) { return row == 21; }
