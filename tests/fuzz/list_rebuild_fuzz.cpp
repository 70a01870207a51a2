// The rebuild from an export folder: LIST.TXT, LIST.DAT, LISTMORE.DAT and the
// files the list names, then the save of what was rebuilt. The input is
//   u16 length of LIST.DAT, u16 length of LISTMORE.DAT (FFFF: none),
//   u16 length of LIST.TXT, the three files, then the listed files as
//   u8 name length, name, u16 length, content
// (lengths little-endian, cut short where the input ends).
#include <cstddef>
#include <cstdint>
#include <map>

#include "archive/audio_formats.h"
#include "exchange/list_rebuild.h"

namespace {

struct Reader {
  const Bytes& in;
  size_t at = 0;
  uint32_t u16() {
    const uint32_t v = static_cast<uint32_t>(byteAt(in, static_cast<int64_t>(at))) |
                       static_cast<uint32_t>(byteAt(in, static_cast<int64_t>(at + 1))) << 8;
    at += 2;
    return v;
  }
  Bytes take(size_t n) {
    const Bytes part = at < in.size() ? in.substr(at, n) : Bytes();
    at += n;
    return part;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes in(reinterpret_cast<const char*>(data), size);
  Reader r{in};
  const uint32_t datLength = r.u16();
  const uint32_t moreLength = r.u16();
  const uint32_t listLength = r.u16();
  const Bytes listDat = r.take(datLength);
  std::optional<Bytes> listMore;
  if (moreLength != 0xFFFF) listMore = r.take(moreLength);
  const Bytes listText = r.take(listLength);
  std::map<std::string, Bytes> files;
  while (r.at < in.size()) {
    const std::string name = r.take(static_cast<size_t>(byteAt(in, static_cast<int64_t>(r.at++))));
    files[name] = r.take(r.u16());
  }
  const ListedFileReader readListed = [&files](const std::string& name) -> std::optional<Bytes> {
    const auto found = files.find(name);
    if (found == files.end()) return std::nullopt;
    return found->second;
  };

  const Bytes repaired = repairLineEnds(listText);
  const ListDatHeader header = readListHeaders(listDat, listMore);
  listedCounts(repaired, listDat, header.soundForm);
  const Result<SoundArchive, RebuildFault> rebuilt = rebuildArchive(repaired, listDat, readListed, listMore);
  if (!rebuilt) return 0;
  SaveRequest request;
  request.name = saveNameOf(header.target, header.extension);
  request.archiveType = header.archiveType;
  request.gameIndex = header.gameIndex;
  request.soundForm = header.soundForm;
  request.extension = header.extension;
  (void)buildSaveFiles(rebuilt.value(), request);
  return 0;
}
