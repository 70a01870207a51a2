#include "archive/sound_archive.h"

SoundKind kindOf(const SoundArchive& a, int index) {
  if (index < a.pcCount) return SoundKind::PcSpeaker;
  if (index < 2 * a.pcCount) return SoundKind::AdLib;
  if (index < a.firstSong) return SoundKind::Reserved;
  return SoundKind::ImfSong;
}

Bytes visibleName(const Bytes& name) {
  const size_t z = name.find('\0');
  return z == Bytes::npos ? Bytes() : name.substr(0, z);
}

void appendSound(SoundArchive& a) {
  if (a.entryCount <= 1 || a.entryCount >= kMaxEntries) return;
  ++a.entryCount;
  SoundEntry& e = a.entries[a.entryCount - 1];
  e = SoundEntry{};
  e.data = Bytes("\xA0\x0F\xFF\xFF", 4);
  e.name = Bytes("New_Sound\0", 10);
  e.priority = 80;
}

void removeLastSound(SoundArchive& a) {
  if (a.entryCount <= 1) return;
  --a.entryCount;
}

void removeFirstSong(SoundArchive& a) {
  if (a.songCount <= 0 || a.firstSong < 0 || a.firstSong >= kMaxEntries) return;
  SoundEntry& e = a.entries[a.firstSong];
  e.data.clear();
  e.name = Bytes("<EMPTY>\0", 8);
  ++a.firstSong;
  --a.songCount;
}

void insertSongBeforeFirst(SoundArchive& a, const Bytes& song) {
  if (a.firstSong < 1 || a.firstSong > kMaxEntries) return;
  a.entries[a.firstSong - 1].data = song;
  ++a.songCount;
  --a.firstSong;
}
