// The one record of a run. It lives in main and is passed by reference; a
// routine that needs only a part of it (the console, the opened file, the
// archive) takes that part.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/edit_history.h"
#include "app/selection.h"
#include "archive/archive_type.h"
#include "archive/audio_formats.h"
#include "archive/game_sound_names.h"
#include "archive/identify.h"
#include "archive/sound_archive.h"
#include "console/console.h"
#include "platform/bytes.h"
#include "player/player.h"

// The file the run works on and what identification made of it.
struct OpenedFile : SoundFileIdentity {
  std::string target;
  std::string folder;  // up to and including the last separator
  // The folder and the file name as the user gave them (target and folder
  // are upper-cased for the name tests); the list screen's title shows them.
  std::string shownFolder;
  std::string shownName;
  Bytes fileBytes;
  // The data file (a name in folder) that AUDIOHED and AUDIODCT of the
  // extension beside it were read or written for in this run; empty when the
  // run has used none. A save under another name asks before replacing them.
  std::string headerFor;
  std::string dictionaryFor;
  // The opened data file took its header or dictionary from the game's
  // executable: a file of that name beside it would be read instead.
  bool headerInExecutable = false;
  bool dictionaryInExecutable = false;
  // Compressed data: the dictionary it was loaded with and its stored
  // chunks, so that a save codes it the same way.
  std::shared_ptr<const HuffmanForm> huffman;
};

// The opened file's path as the list screen shows it.
std::string shownPath(const OpenedFile& file);

// The clipboards, each of one kind of field.
enum class ClipKind { None, Sound, Song, Priority, Name, Instrument };

// One clipboard for each kind of field, and which was filled last (V pastes that one).
struct Clipboards {
  Bytes soundClip;
  Bytes songClip;
  int32_t priorityClip = 0;
  Bytes nameClip;
  Bytes instrumentClip;
  ClipKind lastFilled = ClipKind::None;
  // The fields an imported sound brought with it, pasted with the sound.
  bool importedPriority = false;
  bool importedName = false;
  bool importedInstrument = false;
};

struct Workspace {
  OpenedFile file;
  Selection selection;
  Clipboards clips;
  SoundArchive archive;
  // The archive as it was loaded or last saved: the archive differs from it
  // exactly when there are unsaved changes.
  SoundArchive savedArchive;
  // The steps Ctrl+Z and Ctrl+Y go through (started with the archive once
  // it is loaded).
  EditHistory history;
  // The instrument of the selected entry as the list screen last decoded it
  // (indexes 1 to 17).
  std::array<int16_t, 18> instrumentValues{};
  // What the last command has to tell, shown at the foot of the next sound
  // list drawn.
  std::string notice;
  std::string lastKey;
  // The game's own names for the entries of the loaded archive, or nullptr.
  const GameSoundNames* gameNames = nullptr;
  Console console;
  PlayerFiles player;
};

// Reads one key into lastKey.
void readKey(Workspace& ws);

// Whether two archives save alike: the same counters and the same entries
// (data, priority, name, instrument) up to the entry count.
bool sameArchive(const SoundArchive& a, const SoundArchive& b);
// Whether the archive holds changes that no save has written.
bool hasUnsavedChanges(const Workspace& ws);
// The archive as it is now counts as saved.
void markSaved(Workspace& ws);
// The window's title for a file: its name and the program's, led by "*"
// while there are unsaved changes ("*AUDIO.CK4 — Ombrelix").
std::string windowTitle(const std::string& fileName, bool unsaved);

// What a command of the editor may change, taken before it runs so that a
// mistake can put everything back.
struct EditedState {
  OpenedFile file;
  Selection selection;
  Clipboards clips;
  SoundArchive archive;
  std::array<int16_t, 18> instrumentValues{};
};
// (The opened file's bytes, which no command changes, are left out.)
EditedState editedState(Workspace& ws);
void restoreEditedState(Workspace& ws, EditedState state);
// The clean-up at the end of every run: removes the player's folder, stops a
// player still running and restores the console.
void cleanUp(Workspace& ws);
