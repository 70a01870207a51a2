#include "exe/patched_executable.h"

#include <utility>

#include "archive/audio_formats.h"
#include "archive/game_table.h"
#include "platform/numbers.h"

namespace {

constexpr int64_t kDictionarySlotBytes = 1024;  // the 255 nodes and the four zero bytes the search ends on

struct Slot {
  int64_t position = 0;  // in the file
  uint64_t size = 0;
};

ExePatchRefusal refusal(ExePatchFault fault, ExeSlot slot) {
  ExePatchRefusal r;
  r.fault = fault;
  r.slot = slot;
  return r;
}

// The header at the game table's offset, when the bytes there are what the
// backward scan would find for a header of `size` bytes: the zero offset,
// then only non-zero ones.
std::optional<Slot> headerAtTableOffset(const Bytes& exe, int64_t imageStart, int32_t tableOffset, size_t size) {
  if (tableOffset <= 0 || size < 8 || size % 4 != 0) return std::nullopt;
  const int64_t at = imageStart + tableOffset;
  if (at + static_cast<int64_t>(size) > static_cast<int64_t>(exe.size())) return std::nullopt;
  if (readU32(exe, at) != 0) return std::nullopt;
  for (int64_t g = at + 4; g < at + static_cast<int64_t>(size); g += 4)
    if (readU32(exe, g) == 0) return std::nullopt;
  return Slot{at, size};
}

Result<Slot, ExePatchRefusal> findSlot(const Bytes& exe, int64_t imageStart, ExeSlot slot,
                                       const ExecutablePatch& patch) {
  const GameProfile& row = gameRow(patch.gameIndex);
  switch (slot) {
    case ExeSlot::AudioHeader: {
      const Result<FoundInExecutable, ErrorCode> found = locateHeaderInExecutable(exe, patch.dataLength);
      if (found) return Slot{found.value().position, found.value().bytes.size()};
      if (patch.headerSizeBeside)
        if (const std::optional<Slot> s = headerAtTableOffset(exe, imageStart, row.headerOffset, *patch.headerSizeBeside))
          return *s;
      ExePatchRefusal r = refusal(ExePatchFault::SlotNotFound, slot);
      r.dataLength = patch.dataLength;
      return failure(r);
    }
    case ExeSlot::AudioDictionary: {
      const std::optional<int64_t> start = locateDictionaryInExecutable(exe, patch.gameIndex);
      if (!start) return failure(refusal(ExePatchFault::SlotNotFound, slot));
      return Slot{*start, kDictionarySlotBytes};
    }
    case ExeSlot::SoundBank: {
      const Result<FoundInExecutable, ErrorCode> found = locateSndData(exe);
      if (!found) return failure(refusal(ExePatchFault::SlotNotFound, slot));
      return Slot{found.value().position, found.value().bytes.size()};
    }
  }
  return failure(refusal(ExePatchFault::SlotNotFound, slot));
}

const std::optional<Bytes>& newBytesFor(const ExecutablePatch& patch, ExeSlot slot) {
  switch (slot) {
    case ExeSlot::AudioHeader: return patch.header;
    case ExeSlot::AudioDictionary: return patch.dictionary;
    case ExeSlot::SoundBank: break;
  }
  return patch.soundBank;
}

int32_t tableOffsetOf(const GameProfile& row, ExeSlot slot) {
  return slot == ExeSlot::AudioDictionary ? row.dictionaryOffset : row.headerOffset;
}

}  // namespace

std::vector<ExeSlot> executableSlots(int gameIndex) {
  const GameProfile& row = gameRow(gameIndex);
  if (row.headerOffset <= 0) return {};
  if (row.archiveType == ArchiveType::Snd) return {ExeSlot::SoundBank};
  if (row.archiveType < ArchiveType::AudioPlain || row.archiveType > ArchiveType::AudioPassThrough) return {};
  if (row.dictionaryOffset > 0) return {ExeSlot::AudioHeader, ExeSlot::AudioDictionary};
  return {ExeSlot::AudioHeader};
}

Result<PatchedExecutable, ExePatchRefusal> patchExecutable(const Bytes& file, const ExecutablePatch& patch) {
  PatchedExecutable out;
  const LzexeVersion packed = lzexeVersion(file);
  if (packed != LzexeVersion::NotPacked) {
    Result<UnpackedExe, LzexeError> unpacked = unpackLzexe(file);
    if (!unpacked) {
      ExePatchRefusal r = refusal(ExePatchFault::CannotUnpack, ExeSlot::AudioHeader);
      r.packedWith = packed;
      r.lzexeError = unpacked.error();
      return failure(r);
    }
    out.exe = std::move(unpacked).value().exe;
    out.unpackedFrom = packed;
  } else {
    out.exe = file;
  }
  const int64_t imageStart = int64_t{readU16(out.exe, 8)} * 16;
  if (out.exe.size() < 28 || out.exe.compare(0, 2, "MZ") != 0 || imageStart > static_cast<int64_t>(out.exe.size()))
    return failure(refusal(ExePatchFault::NotExecutable, ExeSlot::AudioHeader));
  const std::vector<ExeSlot> slots = executableSlots(patch.gameIndex);
  if (slots.empty()) return failure(refusal(ExePatchFault::NothingToPatch, ExeSlot::AudioHeader));

  // Every slot is found and checked before any byte is written.
  std::vector<std::pair<PatchedSlot, const Bytes*>> writes;
  const GameProfile& row = gameRow(patch.gameIndex);
  for (const ExeSlot slot : slots) {
    const std::optional<Bytes>& bytes = newBytesFor(patch, slot);
    if (!bytes) continue;
    const Result<Slot, ExePatchRefusal> found = findSlot(out.exe, imageStart, slot, patch);
    if (!found) return failure(found.error());
    const Slot s = found.value();
    if (s.position < imageStart || s.position + static_cast<int64_t>(s.size) > static_cast<int64_t>(out.exe.size()))
      return failure(refusal(ExePatchFault::SlotOutside, slot));
    if (bytes->size() > s.size) {
      ExePatchRefusal r = refusal(ExePatchFault::TooLarge, slot);
      r.size = bytes->size();
      r.slotSize = s.size;
      return failure(r);
    }
    PatchedSlot p;
    p.slot = slot;
    p.imageOffset = s.position - imageStart;
    p.size = static_cast<size_t>(s.size);
    p.written = bytes->size();
    p.atTableOffset = p.imageOffset == tableOffsetOf(row, slot);
    writes.emplace_back(p, &*bytes);
  }
  for (const auto& [p, bytes] : writes) {
    out.exe.replace(static_cast<size_t>(imageStart + p.imageOffset), bytes->size(), *bytes);
    out.slots.push_back(p);
  }
  return out;
}

const char* exeSlotName(ExeSlot slot) {
  switch (slot) {
    case ExeSlot::AudioHeader: return "audio header";
    case ExeSlot::AudioDictionary: return "audio dictionary";
    case ExeSlot::SoundBank: break;
  }
  return "sound bank";
}

std::string exePatchRefusalText(const ExePatchRefusal& r) {
  const std::string slot = exeSlotName(r.slot);
  switch (r.fault) {
    case ExePatchFault::NotExecutable: return "Not a DOS executable (no MZ header)";
    case ExePatchFault::CannotUnpack:
      return std::string("Packed with ") + lzexeVersionText(r.packedWith) +
             " but it cannot be unpacked: " + lzexeErrorText(r.lzexeError);
    case ExePatchFault::NothingToPatch: return "The game reads no sounds from its executable";
    case ExePatchFault::SlotNotFound:
      if (r.slot == ExeSlot::AudioHeader)
        return "No audio header for a data file of" + numberText(static_cast<int64_t>(r.dataLength)) +
               " bytes found in it (nor at the game table's place), so nothing was patched";
      return "No " + slot + " found in it, so nothing was patched";
    case ExePatchFault::SlotOutside: return "The " + slot + " found lies outside its load image, so nothing was patched";
    case ExePatchFault::TooLarge:
      return "The new " + slot + " is" + numberText(static_cast<int64_t>(r.size)) +
             " bytes; its place in the executable holds" + numberText(static_cast<int64_t>(r.slotSize)) +
             ", so nothing was patched";
  }
  return "";
}
