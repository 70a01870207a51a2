#include "app/load_archive.h"

#include <optional>

#include "app/errors.h"
#include "app/file_access.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "platform/files.h"

namespace {

// The file beside the data, looked up once the loader asks for it.
LookedUpFile lookUp(Console& console, const std::string& path) {
  LookedUpFile f;
  f.lookedFor = true;
  if (presentFile(console, path)) f.bytes = readWholeFile(console, path);
  return f;
}

// The game's executable; when it is not there the user may name another one.
Bytes readExecutable(Console& console, OpenedFile& file) {
  if (!presentFile(console, file.folder + file.exeName)) {
    printText(console, "Cannot find " + file.folder + file.exeName + "\n");
    const std::optional<std::string> answer =
        askLine(console, "Please enter name of another executable I can use", true);
    // Without another name the sounds cannot be read: the missing one is the error.
    if (!answer) reportError(console, file.folder + file.exeName, ErrorCode::FileNotFound);
    std::string typed = upperCase(*answer);
    if (typed.size() < 4 || typed[typed.size() - 4] != '.') typed += ".EXE";
    file.exeName = typed;
    requireFile(console, file.folder + file.exeName);
  }
  const std::string path = file.folder + file.exeName;
  return searchableExecutable(console, path, readWholeFile(console, path));
}

void printNote(Console& console, const OpenedFile& file, AudioLoadNote note) {
  switch (note) {
    case AudioLoadNote::DictionaryFromExecutable:
      printText(console, "Extracting AUDIODCT from executable...done.\n");
      break;
    case AudioLoadNote::NoDictionaryInExecutable:
      printText(console,
                "No audio dictionary in " + file.folder + file.exeName + ": reading the sounds as uncompressed.\n");
      break;
    case AudioLoadNote::HeaderFromExecutable:
      printText(console, "Extracting AUDIOHEAD from executable...done.\n");
      break;
    case AudioLoadNote::NoDictionaryNorExecutable:
      printText(console, "No AUDIODCT" + file.extension + " and no " + file.exeName +
                             " beside the data: reading the sounds as uncompressed.\n");
      break;
  }
}

// A file most of whose chunks do not fit the layout it was read with is not
// of that layout: it is refused before anything is shown, and nothing is written.
[[noreturn]] void refuseMisfit(Console& console, const OpenedFile& file, ArchiveType type, const LayoutFit& fit) {
  reportProblem(console, file.folder + file.target, layoutMisfitText(file.target, type, fit) + ".\n");
}

}  // namespace

void loadSndFile(Console& console, OpenedFile& file, SoundArchive& archive) {
  const int count = parseSndFile(file.fileBytes, archive);
  // The count field is 16 bits; a value the loader reads as negative is shown as stored.
  if (count < 0 || count > kMaxEntries)
    reportProblem(console, file.folder + file.target,
                  "The file lists" + numberText(static_cast<uint16_t>(count)) + " sounds; this editor holds at most" +
                      numberText(kMaxEntries) + ".\n");
  const LayoutFit fit = checkSndFit(file.fileBytes);
  if (fit.refused()) refuseMisfit(console, file, ArchiveType::Snd, fit);
  file.damagedChunks = fit.misfits;
  printText(console, "Keen 1-3 type sound detected\nNumber of sounds:" + numberText(count) + "\n");
}

void loadAudioArchive(Console& console, OpenedFile& file, SoundArchive& archive) {
  AudioSources sources;
  sources.data = file.fileBytes;
  sources.gameIndex = file.gameIndex;
  sources.dictionaryOptional = file.audiotTwin;
  sources.savedPlain = file.fromTrailer && file.archiveType == ArchiveType::AudioPlain;
  const std::string hedPath = file.folder + "AUDIOHED" + file.extension;
  size_t notesShown = 0;
  for (;;) {
    AudioLoadStep step = assembleAudioArchive(sources);
    for (; notesShown < step.notes.size(); ++notesShown) printNote(console, file, step.notes[notesShown]);
    file.archiveType = step.archiveType;
    if (step.wanted) {
      switch (*step.wanted) {
        case AudioPart::Dictionary:
          sources.dictionary = lookUp(console, file.folder + "AUDIODCT" + file.extension);
          break;
        case AudioPart::Header: sources.header = lookUp(console, hedPath); break;
        case AudioPart::Executable:
          if (sources.dictionaryOptional && !fileExists(file.folder + file.exeName))
            sources.executableAbsent = true;
          else
            sources.executable = readExecutable(console, file);
          break;
      }
      continue;
    }
    if (step.fault) {
      switch (*step.fault) {
        case AudioLoadFault::NoHeaderInExecutable:
          reportError(console, file.folder + file.exeName, ErrorCode::NoHeaderInExecutable);
        case AudioLoadFault::HeaderUnreadable:
          reportError(console, file.folder + file.exeName, ErrorCode::HeaderUnreadable);
        case AudioLoadFault::HeaderLength: reportError(console, hedPath, ErrorCode::HeaderLength);
        case AudioLoadFault::NoHeader: reportError(console, hedPath, ErrorCode::NoHeader);
        case AudioLoadFault::TooManyEntries:
          reportProblem(console, hedPath,
                        "The audio header lists" + numberText(step.counts.entryCount) +
                            " sounds; this editor holds at most" + numberText(kMaxEntries) + ".\n");
      }
    }
    if (step.fit.refused()) refuseMisfit(console, file, step.archiveType, step.fit);
    file.damagedChunks = step.fit.misfits;
    printText(console, "Keen 4-6 type sound detected\nNumber of sounds:" + numberText(step.counts.entryCount) + "\n");
    printText(console, "Which are" + numberText(step.counts.pcCount) + " PC\\Adlib sounds and" +
                           numberText(step.counts.songCount) + " IMF songs\n");
    archive = std::move(step.archive);
    file.huffman = step.huffman;
    // Where the header and dictionary came from decides what a save under
    // another name may replace.
    for (const AudioLoadNote note : step.notes) {
      if (note == AudioLoadNote::HeaderFromExecutable) file.headerInExecutable = true;
      if (note == AudioLoadNote::DictionaryFromExecutable) file.dictionaryInExecutable = true;
    }
    if (!file.headerInExecutable && sources.header.bytes) file.headerFor = file.target;
    if (!file.dictionaryInExecutable && sources.dictionary.bytes) file.dictionaryFor = file.target;
    return;
  }
}

std::shared_ptr<const HuffmanForm> findCodingForm(Console& console, OpenedFile& file) {
  const std::string dictionary = file.folder + "AUDIODCT" + file.extension;
  if (presentFile(console, dictionary)) return codingFormOf(readWholeFile(console, dictionary));
  const std::string exe = file.folder + file.exeName;
  if (!presentFile(console, exe)) return nullptr;
  file.dictionaryInExecutable = true;
  return codingFormOf(
      findDictionaryInExecutable(searchableExecutable(console, exe, readWholeFile(console, exe)), file.gameIndex));
}
