#include "app/game_table.h"

#include <cstring>

const char kGameExtensions[] =
    "CK1CK2CK3CK4CK5CK6AUDDAVDD2DD2NINMNIMNIMNISNDSNDSNDDN1DN2DN3XXXWR1  8HOVPARROVSLOPARXXXXXX---C3D---BM1BM2BM3DD3DD4---"
    "SNDWL1WL2WL3END";
static_assert(sizeof(kGameExtensions) == 133);

namespace {

const GameProfile kRows[kGameRows] = {
    {"KEEN1", 1, 0, 0, 0, 0, 0},
    {"KEEN2", 1, 75568, 0, 0, 0, 0},
    {"KEEN3", 1, 80496, 0, 0, 0, 0},
    {"KEEN4E", 3, 134640, 218358, 51349, 36079, 156},
    {"KEEN5E", 3, 138368, 220868, 48965, 35937, 192},
    {"KEEN6", 3, 134224, 225006, 51795, 35529, 180},
    {"KDREAMS", 3, 141440, 172098, 0, 0, 85},
    {"START", 1, 0, 0, 0, 0, 0},
    {"DAVE2", 1, 0, 0, 0, 0, 0},
    {"HAUNTED", 1, 153504, 0, 0, 0, 0},
    {"SHADOW", 1, 66154, 0, 0, 0, 0},
    {"COSMO1", 1, 0, 0, 0, 0, 0},
    {"COSMO2", 1, 0, 0, 0, 0, 0},
    {"COSMO3", 1, 0, 0, 0, 0, 0},
    {"CC1", 5, 0, 0, 0, 0, 0},
    {"CC2", 5, 0, 0, 0, 0, 0},
    {"CC3", 5, 0, 0, 0, 0, 0},
    {"DN1", 1, 0, 0, 0, 0, 0},
    {"DN2", 1, 0, 0, 0, 0, 0},
    {"DN3", 1, 0, 0, 0, 0, 0},
    {"NUKEM2", 1, 0, 0, 0, 0, 0},
    {"WR1", 1, 0, 0, 0, 0, 0},
    {"MR1", 1, 0, 0, 0, 0, 0},
    {"NOAH3D", 3, 0, 0, 0, 0, 0},
    {"PW1", 1, 0, 0, 0, 0, 0},
    {"ROVER", 1, 0, 0, 0, 0, 0},
    {"SLORDAX", 1, 0, 0, 0, 0, 0},
    {"---", 0, 0, 0, 0, 0, 0},
    {"---", 0, 0, 0, 0, 0, 0},
    {"XXX", 0, 0, 0, 0, 0, 0},
    {"XXX", 0, 0, 0, 0, 0, 0},
    {"CAT3D", 3, 0, 0, 0, 0, 0},
    {"---", 0, 0, 0, 0, 0, 0},
    {"BMENACE1", 2, 0, 0, 0, 0, 0},
    {"BMENACE2", 2, 0, 0, 0, 0, 0},
    {"BMENACE3", 2, 0, 0, 0, 0, 0},
    {"DAVE", 3, 130336, 169404, 0, 0, 0},
    {"DAVEGAME", 3, 0, 0, 0, 0, 0},
    {"---", 0, 0, 0, 0, 0, 0},
    {"STRYKER", 1, 0, 0, 0, 0, 0},
    {"STRYKER", 1, 0, 0, 0, 0, 0},
    {"STRYKER", 1, 0, 0, 0, 0, 0},
    {"WOLF3D", 3, 0, 0, 0, 0, 0},
    {"WOLF3D", 3, 0, 0, 0, 0, 0},
    {"WOLF3D", 3, 0, 0, 0, 0, 0},
};

const GameProfile kNoRow = {"", 0, 0, 0, 0, 0, 0};

}  // namespace

const GameProfile& gameRow(int index) { return index >= 1 && index <= kGameRows ? kRows[index - 1] : kNoRow; }

std::string extensionLetters(int index) {
  const size_t len = std::strlen(kGameExtensions);
  if (index < 1 || static_cast<size_t>(3 * index) > len) return {};
  return std::string(kGameExtensions + 3 * index - 3, 3);
}
