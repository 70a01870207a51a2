// A song file on its own (not a chunk of an archive), recognised by its bytes
// when its name does not say so.
#pragma once
#include "platform/bytes.h"

// Whether the bytes are an IMF song and could be nothing else this program
// reads: type 0 (records from the first byte, the first record 00 00 00 00,
// as the games' type-0 songs begin) or type 1 (a length word that counts
// whole records, then nothing or an 88-byte tag), with at least
// kMinLoneSongRecords records, every one a write to an OPL2 register (or the
// empty record 00 00 with its delay), and at least one note keyed on.
bool looksLikeImfSong(const Bytes& data);
constexpr size_t kMinLoneSongRecords = 8;
