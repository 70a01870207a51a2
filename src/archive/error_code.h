// The codes of the fatal error messages. The values are the numbers the
// message table is keyed by; a routine returns a code and the program shows
// its message.
#pragma once

enum class ErrorCode {
  FileNotFound = 1,
  ImfIntoSoundSlot = 2,
  SoundIntoSongSlot = 3,
  PictureIntoSongSlot = 4,
  NotRawSoundData = 5,
  NoExtension = 6,
  NameTooLong = 7,
  NameTooShort = 8,
  SoundFileTooLong = 9,
  NotOurWave = 10,
  NoSoundData = 11,
  BitmapNotMonochrome = 12,
  BitmapNotSoundHeight = 13,
  NotImfLength = 14,
  HeaderLength = 15,
  NoDictionary = 16,
  SegmentStartAfterSongEnd = 17,
  SegmentStartAfterEnd = 18,
  NoHeader = 19,
  NoHeaderInExecutable = 20,
  HeaderUnreadable = 21,
  NoDictionaryInExecutable = 22,
  AdLibCountMismatch = 23,
  UnknownEpisode = 24,
  InvalidFileName = 25,
  NotListFile = 26,
  NotCosmoList = 27,
};
