// PATCH.TXT: directives for an executable patcher that put the saved header
// and, unless the sounds are coded with the game's own one, the dictionary
// (or the SND data) back into the game's executable, and move the game's
// song table when the number of songs changed.
#include <cstdio>

#include "archive/audio_formats.h"
#include "archive/game_table.h"

namespace {

// Upper-case hexadecimal without leading zeros, cut to its last `digits`.
std::string hexDigits(uint32_t v, size_t digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return lastChars(buf, digits);
}

// The three places of the song table per game, four hex digits each.
const char* songTablePlaces(int gameIndex) {
  if (gameIndex == 5) return "8BF18BFE8CF5";
  if (gameIndex == 6) return "8A598A678B5D";
  return "8C758C838D83";
}

}  // namespace

Bytes buildPatchScript(int gameIndex, SoundForm soundForm, int32_t firstSong, const std::string& name,
                       const std::string& extension, DictionaryPatch dictionary) {
  const GameProfile& row = gameRow(gameIndex);
  const std::string x = lastChars(extension, 3);
  std::string s;
  auto line = [&s](const std::string& text) { s += text + "\r\n"; };
  line("%ext " + x);
  line("");
  line("#Patch the sound files:");
  if (soundForm == SoundForm::Byte) {
    line("%patchfile $" + hexDigits(static_cast<uint32_t>(row.headerOffset), 5) + " AUDIOHED" + extension +
         "\t#Audio header");
    if (dictionary == DictionaryPatch::Patched)
      line("%patchfile $" + hexDigits(static_cast<uint32_t>(row.dictionaryOffset), 5) + " AUDIODCT" + extension +
           "\t#Audio dictionary");
    else
      line("#The sounds are coded with the game's own audio dictionary: only the header needs the patch");
    line("");
    if (row.gameFirstSong > 0 && row.gameFirstSong != firstSong) {
      const int32_t extra = row.gameFirstSong - firstSong;
      line("#Change number of songs:");
      line("%patch $" + hexDigits(static_cast<uint32_t>(row.firstSongOffset), 4) + " $00" +
           hexDigits(static_cast<uint32_t>(firstSong), 2) + "W #" + std::to_string(extra) + " extra songs");
      const std::string places = songTablePlaces(gameIndex);
      const std::string value = hexDigits(static_cast<uint32_t>(row.songTableValue - 2 * extra), 4);
      for (size_t k = 0; k < 3; ++k) line("%patch $" + places.substr(4 * k, 4) + " $" + value + "W");
    }
  } else {
    line("%patchfile $" + hexDigits(static_cast<uint32_t>(row.headerOffset), 5) + " " + name + extension +
         "\t#New sound data");
    line("");
  }
  line("");
  line("%end");
  return s;
}

bool patchScriptWanted(ArchiveType t, int gameIndex, bool patchPresent) {
  return (t == ArchiveType::Snd || t == ArchiveType::AudioHuffman || t == ArchiveType::AudioPassThrough) &&
         gameRow(gameIndex).headerOffset > 0 && !patchPresent;
}
