// Sound files shaped like those the games ship (their chunk counts and
// layouts), made entirely by our own code: Wolfenstein 3-D's uncompressed
// AUDIOT with its song tags and stubs, Duke Nukem II's AUDIOT of sound pairs,
// a Keen 4 shaped archive, a Keen 1 shaped SND bank with its unnamed slots,
// and lone songs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures_audiot.h"
#include "platform/bytes.h"

// The records of a short song: the empty first record, instrument set-up and
// `notes` notes keyed on and off on channel 0, `delay` ticks apart.
Bytes shortSongRecords(int notes, int delay);
// The song as a type-1 file: the length word and the records, then `tail`.
Bytes withSongLength(const Bytes& records, const Bytes& tail = {});

// Wolfenstein 3-D's 88-byte music tag: the value (1 for a song, 0 for a
// stub), the name and "IMF" zero-terminated, two bytes, the source path
// "\sound\NAME.IMF" zero-terminated, filler.
Bytes wolfSongTag(uint16_t value, const std::string& name);
// A music chunk: the length word, the records and the tag.
Bytes wolfSongChunk(const Bytes& records, const std::string& name);

// Wolfenstein 3-D 1.4's layout: 87 PC speaker sounds (the last one's name
// bytes end with "!ID!"), 87 AdLib sounds (likewise), 86 empty digitised
// slots and a "!ID!" chunk, then 27 music chunks of which `songs` are real
// songs and the others 88-byte stubs.
std::vector<Bytes> wolfensteinChunks(int songs = 3);
AudiotFiles buildWolfensteinAudio(int songs = 3);
// The same layout with the songs where `real` says (27 flags). The stubs of
// FUNKYOU and TWELFTH break the tag pattern as the shareware file's do, and
// ROSTER's real tag has "F" where the others have "IMF".
std::vector<Bytes> wolfensteinChunksWith(const std::vector<bool>& real);
// The shareware AUDIOT.WL1: 11 real songs (ROSTER among them) and 16 stubs,
// the music chunks 276 (FUNKYOU) and 283 (TWELFTH) among them.
std::vector<Bytes> wolfenstein1Chunks();
AudiotFiles buildWolfenstein1Audio();

// Duke Nukem II's AUDIOT.MNI: 34 PC speaker sounds (the last one's bytes end
// with "!ID!"), 34 AdLib sounds (likewise), 34 empty digitised-sound chunks
// sharing the offset past them, a closing offset 4 bytes below that, and one
// more "!ID!" past every chunk, the file's last four bytes.
AudiotFiles buildDukeNukem2Audio();

// Catacomb Abyss's AUDIO.ABS: 34 PC speaker and 34 AdLib sounds, 34 empty
// digitised-sound chunks and one song, compressed; the empty chunks share an
// offset that lies inside the song, so the last of them has a negative
// length. Its header and dictionary live in CATABYSS.EXE.
AudiotFiles buildCatacombAbyssAudio();

// Keen 4's layout: 52 PC speaker, 52 AdLib, 52 empty digitised slots and 6
// songs, compressed; the chunks carry no names.
std::vector<Bytes> keen4ShapedChunks();
// Those chunks compressed as the game ships them: the run of empty
// digitised-sound chunks shares an offset that lies inside the first song.
AudiotFiles buildKeen4ShapedAudio();
// Gives the empty chunks `first` to `last` one offset inside the chunk after
// them, as the compressed games' headers do.
void moveEmptyRunIntoNextChunk(AudiotFiles& files, int first, int last);

// A Keen 1 shaped SND bank of 63 records: sounds with 12-byte names, and
// slots without a sound named "__UnNamed__" with priority 1, among them the
// last ones.
Bytes buildKeen1ShapedSnd();
// A Cosmo or Duke shaped SND bank of 24 records.
Bytes buildCosmoShapedSnd();
