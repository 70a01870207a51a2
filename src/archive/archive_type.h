// The layouts a sound file can have, and the two forms of PC speaker sounds.
#pragma once
#include <cstdint>

// The layout of an archive. The values are those of the game table and of
// the type byte that a saved data file's trailer and LIST.DAT keep; a byte
// read from a file may hold any other value, which names no layout.
enum class ArchiveType : int16_t {
  Unknown = 0,
  Snd = 1,               // Keen 1-3 sound file, PC speaker sounds as 16-bit words
  AudioPlain = 2,        // AUDIOT data, not compressed
  AudioHuffman = 3,      // AUDIOT data, Huffman-compressed
  AudioPassThrough = 4,  // AUDIOT data with the pass-through dictionary
  Unsupported = 5,
  EndsFFFF = 6,
  ShortData = 7,
};

// The type as a file stores it in one byte, and back.
inline uint8_t archiveTypeByte(ArchiveType type) { return static_cast<uint8_t>(type); }
inline ArchiveType archiveTypeOfByte(uint8_t byte) { return static_cast<ArchiveType>(byte); }

// How PC speaker sounds are held: one byte per tone and a closing 0x00 (the
// AUDIOT layouts), or 16-bit tone words ending FF FF (Keen 1-3 SND files).
enum class SoundForm : int16_t { Byte = 1, Word = 2 };

// The form the editor holds the PC speaker sounds of an opened file in: byte
// form for the AUDIOT layouts and for data shorter than its first number
// says, word form otherwise.
inline SoundForm soundFormOf(ArchiveType type) {
  return type == ArchiveType::AudioPlain || type == ArchiveType::AudioHuffman ||
                 type == ArchiveType::AudioPassThrough || type == ArchiveType::ShortData
             ? SoundForm::Byte
             : SoundForm::Word;
}
