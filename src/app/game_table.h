// The built-in table of the games this editor serves.
#pragma once
#include <cstdint>
#include <string>

enum ArchiveType : int16_t {
  kTypeUnknown = 0,
  kTypeSnd = 1,           // Keen 1-3 sound file, PC speaker sounds as 16-bit words
  kTypeAudioPlain = 2,    // AUDIOT data, not compressed
  kTypeAudioHuffman = 3,  // AUDIOT data, Huffman-compressed
  kTypeAudioPassThrough = 4,  // AUDIOT data with the pass-through dictionary
  kTypeUnsupported = 5,
  kTypeEndsFFFF = 6,
  kTypeShortData = 7,
};

struct GameProfile {
  const char* name;
  int16_t archiveType;
  int32_t headerOffset;
  int32_t dictionaryOffset;
  int32_t songTableValue;
  int32_t firstSongOffset;
  int32_t gameFirstSong;
};

constexpr int kGameRows = 45;
// 44 groups of three sound file extension letters; row g has characters 3g-2 to 3g.
extern const char kGameExtensions[];

// Row `index` (1 to 45); any other index gives an empty name and zero values.
const GameProfile& gameRow(int index);
// The three extension letters of a row; empty for row 45 and rows outside the table.
std::string extensionLetters(int index);
