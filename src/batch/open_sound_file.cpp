#include "batch/open_sound_file.h"

#include "archive/audio_formats.h"
#include "archive/game_table.h"
#include "archive/identify.h"
#include "batch/batch_files.h"
#include "exe/executable_image.h"
#include "platform/files.h"

namespace {

FilesBeside filesBeside(const OpenedSoundFile& file) { return ::filesBeside(file.folder, file.extension); }

// What the editor does instead of opening a sound file, as the cause that
// refuses the file; empty when it opens as a sound file.
std::string otherRunOf(const OpenedSoundFile& file, const Bytes& content) {
  switch (fileRunOf(file.target, file.extension, content, filesBeside(file))) {
    case FileRun::SoundFile: return {};
    case FileRun::ListRebuild: return "A list file of an export: `ombrelix-batch rebuild` takes it";
    case FileRun::CosmoUnpack: return "A COSMO-type archive: `ombrelix-batch unpack` takes it apart";
    case FileRun::SingleSound: return "A single exported sound, not a sound file";
    case FileRun::Executable: return "A game executable, not a sound file";
    case FileRun::LoneSong: return "An IMF song, not a sound file";
    case FileRun::CosmoPack: return "A COSMO list file: `ombrelix-batch pack` makes an archive of it";
  }
  return {};
}

// A file the loader asked for, from beside the data file.
Result<LookedUpFile, BatchError> lookUp(const std::string& path) {
  LookedUpFile f;
  f.lookedFor = true;
  if (inputFilePresent(path)) {
    Result<Bytes, BatchError> read = readInputFile(path);
    if (!read) return failure(read.error());
    f.bytes = std::move(read).value();
  }
  return f;
}

BatchResult loadAudioFile(OpenedSoundFile& file, const Bytes& data, const std::optional<std::string>& executable) {
  AudioSources sources;
  sources.data = data;
  sources.gameIndex = file.gameIndex;
  sources.dictionaryOptional = file.audiotTwin;
  sources.savedPlain = file.fromTrailer && file.archiveType == ArchiveType::AudioPlain;
  const std::string dctName = "AUDIODCT" + file.extension, hedName = "AUDIOHED" + file.extension;
  std::string exePath = file.folder + file.exeName;
  for (;;) {
    AudioLoadStep step = assembleAudioArchive(sources);
    file.archiveType = step.archiveType;
    if (step.wanted == AudioPart::Executable) {
      // The dictionary is looked for first, so without the header asked for
      // yet it is the dictionary that is missing.
      const std::string missing = sources.header.lookedFor ? hedName : dctName;
      if (executable) {
        exePath = *executable;
      } else if (sources.dictionaryOptional && !inputFilePresent(exePath)) {
        // Such data is read uncompressed without either, as the editor reads it.
        sources.executableAbsent = true;
        continue;
      } else if (!inputFilePresent(exePath)) {
        return batchFailure(exePath, "Not found; it holds " + missing + ", which is not beside " + file.target +
                                         " (--exe names another executable)");
      }
      Result<Bytes, BatchError> exe = readGameExecutable(exePath);
      if (!exe) return failure(exe.error());
      sources.executable = std::move(exe).value();
      continue;
    }
    if (step.wanted) {
      const bool dictionary = *step.wanted == AudioPart::Dictionary;
      const Result<LookedUpFile, BatchError> found = lookUp(file.folder + (dictionary ? dctName : hedName));
      if (!found) return failure(found.error());
      (dictionary ? sources.dictionary : sources.header) = found.value();
      continue;
    }
    // Where the header came from, for its faults.
    const std::string headerPath = sources.header.bytes ? file.folder + hedName : exePath;
    if (step.fault) {
      switch (*step.fault) {
        case AudioLoadFault::NoHeaderInExecutable:
          return batchFailure(exePath, "No audio header found in the executable (an LZEXE-packed one must be "
                                       "unpacked first)");
        case AudioLoadFault::HeaderUnreadable: return batchFailure(exePath, "The audio header in it is unreadable");
        case AudioLoadFault::HeaderLength:
          return batchFailure(headerPath, "The audio header is not a whole number of 4-byte sound offsets");
        case AudioLoadFault::NoHeader: return batchFailure(file.folder + hedName, "No audio header found");
        case AudioLoadFault::TooManyEntries:
          return batchFailure(headerPath, "The audio header lists" + numberText(step.counts.entryCount) +
                                              " sounds; at most" + numberText(kMaxEntries) + " fit");
      }
    }
    if (step.fit.refused())
      return batchFailure(file.path(), layoutMisfitText(file.target, step.archiveType, step.fit));
    file.damagedChunks = step.fit.misfits;
    file.huffman = step.huffman;
    file.archive = std::move(step.archive);
    return {};
  }
}

}  // namespace

Result<Bytes, BatchError> readGameExecutable(const std::string& path) {
  Result<Bytes, BatchError> file = readInputFile(path);
  if (!file) return failure(file.error());
  Result<ExecutableImage, ExecutableFault> image = readableExecutable(file.value());
  if (!image)
    return batchFailure(path, std::string("Packed with ") + lzexeVersionText(image.error().packedWith) +
                                  " but it cannot be unpacked: " + lzexeErrorText(image.error().error));
  return std::move(image).value().bytes;
}

Result<OpenedSoundFile, BatchError> openSoundFile(const std::string& path,
                                                  const std::optional<std::string>& executable) {
  OpenedSoundFile file;
  const auto [folder, name] = splitFolder(path);
  file.folder = folder;
  // The editor takes its command line in upper case; its name tests compare
  // with upper-case texts. The folder is found as given.
  file.target = upperCase(name);
  Result<Bytes, BatchError> read = readInputFile(path);
  if (!read) return failure(read.error());
  Bytes content = std::move(read).value();
  file.extension = lastChars(file.target, 4);
  const std::string dataFile = dataFileOf(file.folder, file.target, file.extension);
  std::string shown = path;  // the data file, for messages
  if (dataFile != file.target) {
    file.target = dataFile;
    shown = file.path();
    Result<Bytes, BatchError> data = readInputFile(shown);
    if (!data) return failure(data.error());
    content = std::move(data).value();
  }
  const std::string other = otherRunOf(file, content);
  if (!other.empty()) return batchFailure(shown, other);

  adoptIdentity(file, identifyGame(content, file.target, file.extension, filesBeside(file)));
  switch (file.archiveType) {
    case ArchiveType::Snd: {
      const int count = parseSndFile(content, file.archive);
      if (count < 0 || count > kMaxEntries)
        return batchFailure(shown, "The file lists" + numberText(static_cast<uint16_t>(count)) + " sounds; at most" +
                                      numberText(kMaxEntries) + " fit");
      if (const LayoutFit fit = checkSndFit(content); fit.refused())
        return batchFailure(shown, layoutMisfitText(file.target, ArchiveType::Snd, fit));
      else
        file.damagedChunks = fit.misfits;
      file.loaded = true;
      break;
    }
    case ArchiveType::AudioPlain:
    case ArchiveType::AudioHuffman:
    case ArchiveType::AudioPassThrough: {
      const BatchResult loaded = loadAudioFile(file, content, executable);
      if (!loaded) return failure(loaded.error());
      file.loaded = true;
      break;
    }
    case ArchiveType::Unsupported:
      return batchFailure(shown, "The sound files of this game (" + std::string(gameRow(file.gameIndex).name) +
                                    ") are not supported yet");
    default: break;
  }
  file.soundForm = soundFormOf(file.archiveType);
  file.gameNames = findGameSoundNames(file.gameIndex, file.extension, file.archive);
  return file;
}

Result<OpenedSoundFile, BatchError> openLoadedSoundFile(const std::string& path,
                                                        const std::optional<std::string>& executable) {
  Result<OpenedSoundFile, BatchError> opened = openSoundFile(path, executable);
  if (!opened) return failure(opened.error());
  if (!opened.value().loaded)
    return batchFailure(path, "No sound layout recognised (archive type" +
                                  numberText(static_cast<int>(opened.value().archiveType)) + ")");
  return opened;
}

Result<int, BatchError> entryIndexArgument(const OpenedSoundFile& file, const std::string& given) {
  const int count = file.archive.entryCount;
  const bool digits = !given.empty() && given.size() <= 4 && given.find_first_not_of("0123456789") == std::string::npos;
  const int index = digits ? std::stoi(given) : -1;
  if (count == 0) return batchFailure(file.path(), "No entry " + given + " (the file holds no entries)");
  if (index < 0 || index >= count)
    return batchFailure(file.path(), "No entry " + given + " (the entries are 0 to" + numberText(count - 1) +
                                         "; `ombrelix-batch info` lists them)");
  return index;
}

bool dukeNukem2Beside(const std::string& folder) {
  for (const char* name : kDukeNukem2Files)
    if (inputFilePresent(folder + name)) return true;
  return false;
}

Result<int32_t, BatchError> songTempoArgument(const std::optional<std::string>& given, int32_t otherwise) {
  if (!given) return otherwise;
  for (const int32_t tempo : kSongTempos)
    if (*given == std::to_string(tempo)) return tempo;
  return batchFailure("", "Unknown rate " + *given + " (280, 560 or 700 ticks a second)");
}

Result<LoneSongFile, BatchError> openLoneSong(const std::string& path) {
  Result<Bytes, BatchError> read = readInputFile(path);
  if (!read) return failure(read.error());
  OpenedSoundFile file;
  const auto [folder, name] = splitFolder(path);
  file.folder = folder;
  file.target = upperCase(name);
  file.extension = lastChars(file.target, 4);
  if (fileRunOf(file.target, file.extension, read.value(), filesBeside(file)) != FileRun::LoneSong)
    return batchFailure(path, "Not a song file; for a sound file give the index of one of its songs (`ombrelix-batch "
                              "info` lists them)");
  LoneSongFile song;
  song.data = std::move(read).value();
  song.songTempo = songTempoFor(0, file.target, dukeNukem2Beside(folder));
  return song;
}
