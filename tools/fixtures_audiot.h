// Builders of Keen 4-6 style audio files made entirely by our own code: a
// Huffman coder that writes AUDIODCT-layout dictionaries, chunk records,
// AUDIOT/AUDIOHED/AUDIODCT sets, a stand-in game executable holding header
// and dictionary, and the Keen 4 style demo.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/audio_formats.h"
#include "platform/bytes.h"

// A Huffman code over all 256 byte values in the AUDIODCT layout: 255 nodes
// of two signed 16-bit children (bit 0, bit 1), leaves 0 to 255, node n as
// 256 + n, root 254 whose bit-1 child is node 253.
struct HuffmanCoder {
  Bytes dictionary;                            // 1024 bytes: the 255 nodes and four zero bytes
  std::array<std::vector<uint8_t>, 256> code;  // the bits of each byte value, first bit first
};
// A code fitted to the byte counts (values that never occur still get a code).
HuffmanCoder buildHuffmanCoder(const std::array<uint64_t, 256>& counts);
// A code fitted to the bytes of a sample.
HuffmanCoder buildHuffmanCoder(const Bytes& sample);
// The coded bits of data, bit 0 of each byte first; the last byte is padded with zero bits.
Bytes huffmanEncode(const HuffmanCoder& coder, const Bytes& data);

// Decoded chunk records.
// PC speaker sound: tone bytes (without the closing byte, which is added).
Bytes pcSoundChunk(const Bytes& tones, int priority, const Bytes& name);
// AdLib sound: the 16 instrument bytes, the octave, the note bytes (the
// closing byte is added).
Bytes adlibSoundChunk(const Bytes& instrument, int octave, const Bytes& notes, int priority, const Bytes& name);
// A type-1 IMF song: the length word, the records and the 88-byte tag block
// (value 1, 15-byte name, 0, 63-byte comment, 0, "ZOPHIR").
Bytes imfSongChunk(const Bytes& records, const std::string& name, const std::string& comment);

// The plain decoder the fast one must agree with: one bit per step, bit 0 of
// each byte first, from the root; stops at the expected length (one byte when
// it is 0 or less), when the bits run out or at a child outside 0 to 510.
Bytes decodeBitByBit(const HuffmanTables& tables, const Bytes& payload, int32_t expected);

// The three files of an AUDIOT archive.
struct AudiotFiles {
  Bytes data;        // AUDIOT / AUDIO.<ext>
  Bytes header;      // AUDIOHED
  Bytes dictionary;  // AUDIODCT (empty for the uncompressed layout)
};
// Compressed layout: each non-empty chunk as its 32-bit decoded length and
// its coded bits; empty chunks take no bytes. The code is fitted to all chunks.
AudiotFiles buildCompressedAudio(const std::vector<Bytes>& chunks);
// The same with a given code.
AudiotFiles buildCompressedAudio(const std::vector<Bytes>& chunks, const HuffmanCoder& coder);
// Uncompressed layout: the chunks as they are, no dictionary.
AudiotFiles buildPlainAudio(const std::vector<Bytes>& chunks);

// A stand-in game executable ("MZ", filler without zero bytes) that holds the
// header (with its leading zero offset) at offset 1200 and the dictionary
// after it, as the dictionary search expects for the row (row 7 keeps a
// marker 1026 bytes before its dictionary). Either may be left empty.
Bytes buildFixtureExecutable(const Bytes& header, const Bytes& dictionary, int gameIndex);
// A load image of `size` bytes of the same filler (no zero bytes) with each
// byte string placed at its offset, as a game keeps its tables at the game
// table's offsets (a string placed past `size` makes the image longer).
Bytes loadImageWith(size_t size, const std::vector<std::pair<size_t, Bytes>>& placed);

// The chunks of the Keen 4 style demo: PC sounds, as many AdLib sounds,
// reserved (empty) chunks and two IMF songs.
std::vector<Bytes> keen4DemoChunks();
// The demo compressed: AUDIO.CK4, AUDIOHED.CK4, AUDIODCT.CK4.
AudiotFiles buildKeen4Demo();

// The chunks of a generated archive shaped like a Keen 4-6 game's: 60 PC
// sounds (tone glides, vibratos, arpeggios and noise bursts with gaps), 60
// AdLib sounds (an instrument and note runs), 60 empty digitised-sound chunks
// and 16 IMF songs of about a minute each, which hold most of the bytes.
std::vector<Bytes> gameShapedChunks(uint32_t seed);
// The records of one generated IMF song: instrument set-up of 5 to 9
// channels, then sections of 16-step bars (lead, bass, chords, arpeggio and
// drum voices, key-on and key-off writes, some level and instrument changes)
// with delays on the last write of each tick.
Bytes gameShapedSongRecords(uint32_t seed);
