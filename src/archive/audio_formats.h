// The two sound file layouts: the Keen 1-3 SND file (PC speaker sounds as
// 16-bit tone words) and the Keen 4-6 AUDIOT data with its AUDIOHED offset
// table and AUDIODCT Huffman dictionary; loading, decoding and saving.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "archive/sound_archive.h"
#include "platform/bytes.h"

struct Workspace;

// ---- Keen 1-3 sound files ----

// Fills the archive from an SND file. Returns the count of records the header
// announces (0 read as 63); entries are filled only when the count fits the
// archive (the caller refuses the file otherwise).
int parseSndFile(const Bytes& file, SoundArchive& archive);
// Loads the workspace's fileBytes as an SND file, with its console lines.
void loadSndFile(Workspace& ws);

// Word form (16-bit tone words ending FF FF) to byte form (a byte per tone and
// a closing 0x00), and back.
Bytes pcWordsToBytes(const Bytes& words);
Bytes pcBytesToWords(const Bytes& bytes);

// ---- Keen 4-6 audio files ----

// The node tables of an AUDIODCT dictionary (255 nodes, root 254).
struct HuffmanTables {
  std::array<int16_t, 256> left{};
  std::array<int16_t, 256> right{};
};
HuffmanTables loadHuffmanTables(const Bytes& dictionary);
// The 1020 bytes of the dictionary under which every byte codes as itself.
Bytes passThroughDictionary();
// Decodes one chunk of Huffman-coded bits.
Bytes decodeChunk(const HuffmanTables& tables, const Bytes& payload, int32_t expectedLength);

// Loads the workspace's fileBytes as AUDIOT data with its header and dictionary.
void loadAudioArchive(Workspace& ws);

// ---- Saving ----

// Saves the archive (S: save as, Q: quicksave, told by lastKey).
void saveArchive(Workspace& ws);
// Writes PATCH.TXT beside the archive when the game needs one and none exists.
void writePatchScript(Workspace& ws, const std::string& name);
