// A game executable with the sound tables the game reads from it replaced,
// written as a copy; the executable itself is never changed.
//
// The copy is a plain DOS MZ executable (the 28-byte header: "MZ", the bytes
// in the last 512-byte page, the pages, the relocation count, the header's
// paragraphs, the allocation words, SS:SP, the checksum, CS:IP, the
// relocation table offset, the overlay number; then the relocation table and
// the load image from header paragraphs x 16). An LZEXE-packed executable is
// unpacked first (lzexe.h): the copy is the MZ file DOS loads as the packed
// one is once its decompressor has run, so the game runs as before.
//
// The places ("slots") in the load image where the games keep what their
// sound files need, found as the loader finds them when it reads the
// executable:
// - the audio header (Keen 4-6, Keen Dreams): the offsets from the leading
//   zero offset up to the group that holds the data file's length, found by
//   the loader's backward scan; the game table's header offset names the
//   same place in the shipped games;
// - the audio dictionary: the 1024 bytes around the dictionary's last word
//   found by the loader's 6-byte search (FD 01 00 00 00 00);
// - the SND bank (Keen 2 and 3): from its "SND" 00 signature as far as the
//   loader cuts it out, at the game table's header offset in the shipped
//   games.
// The new bytes go over the start of their slot; a shorter one leaves the
// slot's tail as it was, a longer one is refused. Nothing else changes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exe/lzexe.h"
#include "platform/bytes.h"
#include "platform/result.h"

enum class ExeSlot { AudioHeader, AudioDictionary, SoundBank };

// The slots the game of row `gameIndex` reads from its executable, in the
// order they are patched: none for a game whose row has no header offset.
std::vector<ExeSlot> executableSlots(int gameIndex);

struct ExecutablePatch {
  int gameIndex = 0;
  std::optional<Bytes> header;      // AUDIOHED bytes for the audio header slot
  std::optional<Bytes> dictionary;  // AUDIODCT bytes for the dictionary slot
  std::optional<Bytes> soundBank;   // an SND file for the sound bank slot
  // The length of the data file the executable's header was made for: the
  // backward scan looks for it (or for it minus 4) as the loader does.
  uint64_t dataLength = 0;
  // The size of the AUDIOHED that lies beside a data file saved since: where
  // the scan does not find the header, it is taken at the game table's
  // offset when the bytes there have the shape the scan finds (a zero offset,
  // then non-zero ones) over that size.
  std::optional<size_t> headerSizeBeside;
};

struct PatchedSlot {
  ExeSlot slot = ExeSlot::AudioHeader;
  int64_t imageOffset = 0;  // where it starts in the load image
  size_t size = 0;          // the slot's size
  size_t written = 0;       // the bytes written over its start
  bool atTableOffset = false;  // the game table names the same place
};

struct PatchedExecutable {
  Bytes exe;  // the plain MZ file
  LzexeVersion unpackedFrom = LzexeVersion::NotPacked;
  std::vector<PatchedSlot> slots;
};

enum class ExePatchFault {
  NotExecutable,   // no MZ header, or one whose load image starts past the end
  CannotUnpack,    // LZEXE-packed, and the packed data is damaged
  NothingToPatch,  // the game reads nothing from its executable
  SlotNotFound,    // the loader's search does not find the slot
  SlotOutside,     // the slot found lies outside the load image
  TooLarge,        // the new bytes are longer than the slot
};

struct ExePatchRefusal {
  ExePatchFault fault = ExePatchFault::NotExecutable;
  ExeSlot slot = ExeSlot::AudioHeader;
  LzexeVersion packedWith = LzexeVersion::NotPacked;
  LzexeError lzexeError = LzexeError::NotPacked;
  uint64_t size = 0;      // TooLarge: the new bytes' size
  uint64_t slotSize = 0;  // TooLarge: the slot's
  uint64_t dataLength = 0;  // SlotNotFound for the header: the length looked for
};

// The patched copy, or why there is none. Only the slots given bytes are
// written; a slot without new bytes is neither looked for nor changed.
Result<PatchedExecutable, ExePatchRefusal> patchExecutable(const Bytes& file, const ExecutablePatch& patch);

// "audio header", "audio dictionary", "sound bank".
const char* exeSlotName(ExeSlot slot);
// The reason as a sentence for the user.
std::string exePatchRefusalText(const ExePatchRefusal& refusal);
