#include "archive/game_sound_names.h"

#include <iterator>

#include "music/wolf_song_chunk.h"
#include "platform/bytes.h"

// The names are the sources' enumeration names without their SND / SND_ /
// _MUS affixes. Where that is still wider than the list's 13-character name
// column the name is shortened (ATTACK to ATK as the Wolfenstein source does,
// EXPLODE to EXPL, BOUNCE to BUMP) and the source's name follows in a comment.

namespace {

using Names = std::string_view;

// Wolfenstein 3-D 1.4, github:id-Software/wolf3d WOLFSRC/AUDIOWL6.H
// (commit 05167784ef009d0d0daefe8d012b027f39dc8541). ID_HEADS.H includes this
// header for every build that is not Spear of Destiny, so the shareware .WL1,
// the three-episode .WL3 and the registered .WL6 files of 1.4 share it.
constexpr Names kWolf14Sounds[] = {
    /*  0 */ "HITWALL",       "SELECTWPN",     "SELECTITEM",    "HEARTBEAT",     "MOVEGUN2",      "MOVEGUN1",
    /*  6 */ "NOWAY",         "NAZIHITPLAYER", "SCHABBSTHROW",  "PLAYERDEATH",   "DOGDEATH",      "ATKGATLING",
    /* 12 */ "GETKEY",        "NOITEM",        "WALK1",         "WALK2",         "TAKEDAMAGE",    "GAMEOVER",
    /* 18 */ "OPENDOOR",      "CLOSEDOOR",     "DONOTHING",     "HALT",          "DEATHSCREAM2",  "ATKKNIFE",
    /* 24 */ "ATKPISTOL",     "DEATHSCREAM3",  "ATKMACHINEGUN", "HITENEMY",      "SHOOTDOOR",     "DEATHSCREAM1",
    /* 30 */ "GETMACHINE",    "GETAMMO",       "SHOOT",         "HEALTH1",       "HEALTH2",       "BONUS1",
    /* 36 */ "BONUS2",        "BONUS3",        "GETGATLING",    "ESCPRESSED",    "LEVELDONE",     "DOGBARK",
    /* 42 */ "ENDBONUS1",     "ENDBONUS2",     "BONUS1UP",      "BONUS4",        "PUSHWALL",      "NOBONUS",
    /* 48 */ "PERCENT100",    "BOSSACTIVE",    "MUTTI",         "SCHUTZAD",      "AHHHG",         "DIE",
    /* 54 */ "EVA",           "GUTENTAG",      "LEBEN",         "SCHEIST",       "NAZIFIRE",      "BOSSFIRE",
    /* 60 */ "SSFIRE",        "SLURPIE",       "TOT_HUND",      "MEINGOTT",      "SCHABBSHA",     "HITLERHA",
    /* 66 */ "SPION",         "NEINSOVAS",     "DOGATTACK",     "FLAMETHROWER",  "MECHSTEP",      "GOOBS",
    /* 72 */ "YEAH",          "DEATHSCREAM4",  "DEATHSCREAM5",  "DEATHSCREAM6",  "DEATHSCREAM7",  "DEATHSCREAM8",
    /* 78 */ "DEATHSCREAM9",  "DONNER",        "EINE",          "ERLAUBEN",      "KEIN",          "MEIN",
    /* 84 */ "ROSE",          "MISSILEFIRE",   "MISSILEHIT",
};
constexpr Names kWolf14Music[] = {
    /*  0 */ "CORNER",   "DUNGEON",  "WARMARCH", "GETTHEM",  "HEADACHE", "HITLWLTZ",
    /*  6 */ "INTROCW3", "NAZI_NOR", "NAZI_OMI", "POW",      "SALUTE",   "SEARCHN",
    /* 12 */ "SUSPENSE", "VICTORS",  "WONDERIN", "FUNKYOU",  "ENDLEVEL", "GOINGAFT",
    /* 18 */ "PREGNANT", "ULTIMATE", "NAZI_RAP", "ZEROHOUR", "TWELFTH",  "ROSTER",
    /* 24 */ "URAHERO",  "VICMARCH", "PACMAN",
};

// The earlier shareware layout of 69 sounds, github:id-Software/wolf3d
// WOLFSRC/AUDIOWL1.H (same commit; "MUSE Header for .WL1", April 1992).
// HILTERHA (65) is the source's spelling.
constexpr Names kWolfEarlySounds[] = {
    /*  0 */ "HITWALL",       "SELECTWPN",     "SELECTITEM",    "HEARTBEAT",     "MOVEGUN2",      "MOVEGUN1",
    /*  6 */ "NOWAY",         "NAZIHITPLAYER", "NAZIMISS",      "PLAYERDEATH",   "DOGDEATH",      "ATKGATLING",
    /* 12 */ "GETKEY",        "NOITEM",        "WALK1",         "WALK2",         "TAKEDAMAGE",    "GAMEOVER",
    /* 18 */ "OPENDOOR",      "CLOSEDOOR",     "DONOTHING",     "HALT",          "DEATHSCREAM2",  "ATKKNIFE",
    /* 24 */ "ATKPISTOL",     "DEATHSCREAM3",  "ATKMACHINEGUN", "HITENEMY",      "SHOOTDOOR",     "DEATHSCREAM1",
    /* 30 */ "GETMACHINE",    "GETAMMO",       "SHOOT",         "HEALTH1",       "HEALTH2",       "BONUS1",
    /* 36 */ "BONUS2",        "BONUS3",        "GETGATLING",    "ESCPRESSED",    "LEVELDONE",     "DOGBARK",
    /* 42 */ "ENDBONUS1",     "ENDBONUS2",     "BONUS1UP",      "BONUS4",        "PUSHWALL",      "NOBONUS",
    /* 48 */ "PERCENT100",    "BOSSACTIVE",    "BOSSDIES",      "SCHUTZAD",      "AHHHG",         "DIE",
    /* 54 */ "EVA",           "GUTENTAG",      "LEBEN",         "MUTTI",         "NAZIFIRE",      "BOSSFIRE",
    /* 60 */ "SSFIRE",        "SLURPIE",       "TOT_HUND",      "MEINGOTT",      "SCHABBSHA",     "HILTERHA",
    /* 66 */ "SPION",         "NEINSOVAS",     "DOGATTACK",
};
constexpr Names kWolfEarlyMusic[] = {
    /*  0 */ "CORNER",   "DUNGEON",  "GETOUT",   "GETTHEM",  "HEADACHE", "HITLWLTZ",
    /*  6 */ "INTROCW3", "NAZI_NOR", "NAZI_OMI", "POW",      "SALUTE",   "SEARCHN",
    /* 12 */ "SUSPENSE", "VICTORS",  "WONDERIN", "FUNKYOU",  "ENDLEVEL", "GOINGAFT",
    /* 18 */ "PREGNANT", "ULTIMATE", "NAZI_RAP", "ZEROHOUR", "TWELFTH",  "ROSTER",
    /* 24 */ "URAHERO",  "VICMARCH", "WARMRCH1",
};

// Spear of Destiny and its demo, github:id-Software/wolf3d WOLFSRC/AUDIOSOD.H
// (same commit); AUDIOSDM.H lists the same sounds and songs.
constexpr Names kSpearSounds[] = {
    /*  0 */ "HITWALL",       "MISSILEHIT",    "SELECTITEM",    "GHOSTSIGHT",    "MOVEGUN2",      "MOVEGUN1",
    /*  6 */ "NOWAY",         "NAZIHITPLAYER", "MISSILEFIRE",   "PLAYERDEATH",   "DOGDEATH",      "ATKGATLING",
    /* 12 */ "GETKEY",        "NOITEM",        "WALK1",         "WALK2",         "TAKEDAMAGE",    "GAMEOVER",
    /* 18 */ "OPENDOOR",      "CLOSEDOOR",     "DONOTHING",     "HALT",          "DEATHSCREAM2",  "ATKKNIFE",
    /* 24 */ "ATKPISTOL",     "DEATHSCREAM3",  "ATKMACHINEGUN", "HITENEMY",      "SHOOTDOOR",     "DEATHSCREAM1",
    /* 30 */ "GETMACHINE",    "GETAMMO",       "SHOOT",         "HEALTH1",       "HEALTH2",       "BONUS1",
    /* 36 */ "BONUS2",        "BONUS3",        "GETGATLING",    "ESCPRESSED",    "LEVELDONE",     "DOGBARK",
    /* 42 */ "ENDBONUS1",     "ENDBONUS2",     "BONUS1UP",      "BONUS4",        "PUSHWALL",      "NOBONUS",
    /* 48 */ "PERCENT100",    "BOSSACTIVE",    "DEATHSCREAM4",  "SCHUTZAD",      "AHHHG",         "DEATHSCREAM5",
    /* 54 */ "DEATHSCREAM7",  "DEATHSCREAM8",  "LEBEN",         "DEATHSCREAM6",  "NAZIFIRE",      "BOSSFIRE",
    /* 60 */ "SSFIRE",        "SLURPIE",       "GHOSTFADE",     "DEATHSCREAM9",  "GETAMMOBOX",    "ANGELSIGHT",
    /* 66 */ "SPION",         "NEINSOVAS",     "DOGATTACK",     "ANGELFIRE",     "TRANSSIGHT",    "TRANSDEATH",
    /* 72 */ "WILHELMSIGHT",  "WILHELMDEATH",  "UBERDEATH",     "KNIGHTSIGHT",   "KNIGHTDEATH",   "ANGELDEATH",
    /* 78 */ "KNIGHTMISSILE", "GETSPEAR",      "ANGELTIRED",
};
constexpr Names kSpearMusic[] = {
    /*  0 */ "XFUNKIE",  "DUNGEON",  "XDEATH",   "GETTHEM",  "XTIPTOE",  "GOINGAFT",
    /*  6 */ "URAHERO",  "XTHEEND",  "NAZI_OMI", "POW",      "TWELFTH",  "SEARCHN",
    /* 12 */ "SUSPENSE", "ZEROHOUR", "WONDERIN", "ULTIMATE", "ENDLEVEL", "XEVIL",
    /* 18 */ "XJAZNAZI", "COPYPRO",  "XAWARD",   "XPUTIT",   "XGETYOU",  "XTOWER2",
};

// Keen Dreams, github:keendreams/keen audiokdr.h
// (commit 4348b4719be87a0b873f5f4f77b4de82ddf7050c). The game has no songs.
constexpr Names kKeenDreamsSounds[] = {
    /*  0 */ "KEENWALK1",     "KEENWALK2",     "JUMP",          "LAND",          "THROW",         "DIVE",
    /*  6 */ "GETPOWER",      "GETPOINTS",     "GETBOMB",       "FLOWERPOWER",   "UNFLOWERPOWER", "ENTERLEVEL",
    /* 12 */ "WAKEUP",        "LEVELDONE",     "NOWAY",         "HITHEAD",       "TATERSWING",    "BOUNCE",
    /* 18 */ "EXTRAKEEN",     "OPENDOOR",      "THROWBOMB",     "BOMBBOOM",      "BOOBUSGONE",    "GETKEY",
    /* 24 */ "GRAPESCREAM",   "PLUMMET",       "CLICK",         "TICK",
};

// Catacomb 3-D, github:FlatRockSoft/Catacomb3D AUDIOC3D.H
// (commit aa97f4995dc7dbea3ecc1794a2d4d4354839cad4).
constexpr Names kCatacomb3DSounds[] = {
    /*  0 */ "HITWALL",      "WARPUP",       "WARPDOWN",     "GETBOLT",      "GETNUKE",      "GETPOTION",
    /*  6 */ "GETKEY",       "GETSCROLL",    "GETPOINTS",    "USEBOLT",      "USENUKE",      "USEPOTION",
    /* 12 */ "USEKEY",       "NOITEM",       "WALK1",        "WALK2",        "TAKEDAMAGE",   "MONSTERMISS",
    /* 18 */ "GAMEOVER",     "SHOOT",        "BIGSHOOT",     "SHOOTWALL",    "SHOOTMONSTER", "TAKEDMGHURT",
    /* 24 */ "BALLBOUNCE",   "COMPSCORED",   "KEENSCORED",   "COMPPADDLE",   "KEENPADDLE",   "NOWAY",
};
// Catacomb Abyss, github:FlatRockSoft/CatacombAbyss AUDIOABS.H
// (commit 4464c057e35a4af578dbd6399416bdbc5d913cc2).
constexpr Names kCatacombAbyssSounds[] = {
    /*  0 */ "HITWALL",      "WARPUP",       "WARPDOWN",     "GETBOLT",      "GETNUKE",      "GETPOTION",
    /*  6 */ "GETKEY",       "GETSCROLL",    "GETPOINTS",    "USEBOLT",      "USENUKE",      "USEPOTION",
    /* 12 */ "USEKEY",       "NOITEM",       "WALK1",        "WALK2",        "TAKEDAMAGE",   "MONSTERMISS",
    /* 18 */ "GAMEOVER",     "SHOOT",        "BIGSHOOT",     "SHOOTWALL",    "SHOOTMONSTER", "TAKEDMGHURT",
    /* 24 */ "BALLBOUNCE",   "NOWAY",        "WARP",         "HIT_GATE",     "GETGEM",       "BOOM",
    /* 30 */ "GRELM_DEAD",   "FREEZETIME",   "TIMERETURN",   "TICK",
};
// Both Catacomb games have the one song.
constexpr Names kCatacombMusic[] = {"TOOHOT"};

// Keen 4-6: the reconstructed source of the 1.4 executables,
// github:sparky4/keen4-6 KEEN4-6/KEEN4/AUDIOCK4.H, KEEN5/AUDIOCK5.H and
// KEEN6/AUDIOCK6.H (commit 287b78e38f9e8adff78100e0a95227ac926540ed). It
// rebuilds the original executables, so each number is named after the code
// that plays it; numbers it leaves as SND_6, SND_11 ... stay unnamed here.
// The sound and song counts agree with the episode files of the engine
// re-implementation github:sulix/omnispeak (data/keen4/EPISODE.CK4 ...).
// Shortened names (number, source name): 5 WORMOUTHATTACK, 30 TREASUREEATERVANISH, 33 BERKELOIDATTACK.
constexpr Names kKeen4Sounds[] = {
    /*  0 */ "WORLDWALK1",   "WORLDWALK2",   "JUMP",         "LAND",         "KEENFIRE",     "WORMOUTHATK",
    /*  6 */ "",             "POGOBOUNCE",   "GETPOINTS",    "GETAMMO",      "GETWATER",     "",
    /* 12 */ "ENTERLEVEL",   "LEVELDONE",    "NOWAY",        "HELMETHIT",    "BOUNCE2",      "EXTRAKEEN",
    /* 18 */ "OPENDOOR",     "GETKEY",       "PLUMMET",      "USESWITCH",    "SQUISH",       "KEENDEAD",
    /* 24 */ "",             "SHOTEXPLODE",  "SWIM1",        "SWIM2",        "BOUNCE1",      "EATBONUS",
    /* 30 */ "EATERVANISH",  "LINDSEY",      "LICKATTACK",   "BERKELOIDATK", "SHOWSTATUS",   "HIDESTATUS",
    /* 36 */ "BLUB",         "MINEEXPLODE",  "SPRITEFIRE",   "THUNDER",      "FIREBALLLAND", "SHOOTDART",
    /* 42 */ "BURP",         "FLAGSPIN",     "FLAGLAND",     "MAKEFOOT",     "SLUGPOO",      "KEENPADDLE",
    /* 48 */ "BALLBOUNCE",   "COMPPADDLE",   "COMPSCORED",   "KEENSCORED",
};
constexpr Names kKeen4Music[] = {"SHADOWS", "VEGGIES", "TOOHOT", "OASIS", "KICKPANT", "WONDER"};

// Shortened names (number, source name): 6 SLICESTARBOUNCE, 28 SPINDREDBOUNCE,
// 30 ENEMYSHOTEXPLODE, 36 SHELLEYEXPLODE, 42 SHOCKSHUNDBARK, 45 SHOCKBALLEXPLODE,
// 59 SPHEREFULBOUNCE.
constexpr Names kKeen5Sounds[] = {
    /*  0 */ "WORLDWALK1",    "WORLDWALK2",    "JUMP",          "LAND",          "KEENFIRE",      "MINEEXPLODE",
    /*  6 */ "SLICESTARBUMP", "POGOBOUNCE",    "GETPOINTS",     "GETAMMO",       "GETWATER",      "",
    /* 12 */ "ENTERLEVEL",    "LEVELDONE",     "NOWAY",         "HELMETHIT",     "BOUNCE",        "EXTRAKEEN",
    /* 18 */ "OPENCARDDOOR",  "GETKEY",        "PLUMMET",       "USESWITCH",     "",              "KEENDEAD",
    /* 24 */ "",              "SHOTEXPLODE",   "",              "SPIROGRAB",     "SPINDREDBUMP",  "ENEMYSHOT",
    /* 30 */ "ENEMYSHOTEXPL", "AMPTONWALK1",   "AMPTONWALK2",   "AMPTONDIE",     "SHOWSTATUS",    "HIDESTATUS",
    /* 36 */ "SHELLEYEXPL",   "SPINDREDFLIP",  "MASTERATTACK",  "MASTERBLAST",   "SHIKADIATTACK", "TELEPORT",
    /* 42 */ "SHOCKSHUNDBRK", "FLAGSPIN",      "FLAGLAND",      "SHOCKBALLEXPL", "KEENPADDLE",    "BALLBOUNCE",
    /* 48 */ "COMPPADDLE",    "COMPSCORED",    "KEENSCORED",    "",              "BIGSPARK",      "GAMEOVER1",
    /* 54 */ "GAMEOVER2",     "GETKEYCARD",    "",              "LANDONFUSE",    "SPARKYCHARGE",  "SPHEREFULBUMP",
    /* 60 */ "OPENDOOR",      "SPIROFLY",      "",              "ELEVATORDOOR",
};
constexpr Names kKeen5Music[] = {
    /*  0 */ "CAMEIN",    "HAVING_T",  "SKATING",   "SNOOPING",  "BAGPIPES",  "WEDNESDY",
    /*  6 */ "ROCK_ME",   "BREATHE",   "SHIKAIRE",  "SPHEREFUL", "TIGHTER",   "ROBOROCK",
    /* 12 */ "FANFARE",   "FEARSOME",
};

// Shortened names (number, source name): 24 BIPSHIPEXPLODE, 30 ENEMYSHOTEXPLODE, 38 ORBATRIXBOUNCE.
constexpr Names kKeen6Sounds[] = {
    /*  0 */ "WORLDWALK1",    "WORLDWALK2",    "JUMP",          "LAND",          "KEENFIRE",      "DROPKEY",
    /*  6 */ "BLORBBOUNCE",   "POGOBOUNCE",    "GETPOINTS",     "GETAMMO",       "GETWATER",      "",
    /* 12 */ "ENTERLEVEL",    "LEVELDONE",     "NOWAY",         "HELMETHIT",     "",              "EXTRAKEEN",
    /* 18 */ "OPENDOOR",      "GETKEY",        "PLUMMET",       "USESWITCH",     "BIPSQUISH",     "KEENDEAD",
    /* 24 */ "BIPSHIPEXPL",   "SHOTEXPLODE",   "BOBBAJUMP",     "BOBBALAND",     "",              "ENEMYSHOT",
    /* 30 */ "ENEMYSHOTEXPL", "BOBBASHOT",     "",              "GRABSATELLITE", "SHOWSTATUS",    "HIDESTATUS",
    /* 36 */ "GIKJUMP",       "GIKLAND",       "ORBATRIXBUMP",  "",              "",              "TELEPORT",
    /* 42 */ "SHOTBOUNCE",    "FLAGSPIN",      "FLAGLAND",      "QUESTITEM",     "KEENPADDLE",    "BALLBOUNCE",
    /* 48 */ "COMPPADDLE",    "COMPSCORED",    "KEENSCORED",    "CEILICKATTACK", "SMASH",         "THROWROPE",
    /* 54 */ "ROCKETFLY",     "CEILICKLAUGH",  "ROCKETSTART",   "GRABBITER",     "STOMP",         "FLAME",
};
constexpr Names kKeen6Music[] = {
    /*  0 */ "WONDER",   "BRERTAR",  "TOFUTURE", "FASTER",   "SPACFUNK", "ALIENATE",
    /*  6 */ "OMINOUS",  "METAL",    "MAMSNAKE",
};

// Bio Menace episode 1: no source was released; these are the names of the
// reconstruction that rebuilds BMENACE1.EXE, github:lethal-guitar/BioMenaceDecomp
// SRC/AUDIOBM1.H (commit 4471bcfc03ff2ebe10620011fa45e9a1d086c841). Its
// SND_32 and SND_34 stay unnamed.
// Shortened names (number, source name): 2 PLAYERSLUGJUMP, 3 CEILWALKERFALL,
// 4 CEILWALKERLAND, 33 COLLECTVALUABLEITEM, 38 SEWERMUTANTTHROW.
constexpr Names kBioMenace1Sounds[] = {
    /*  0 */ "ROBOTBOUNCE",   "TAKEDAMAGE",    "PLYRSLUGJUMP",  "CEILWALKRFALL", "CEILWALKRLAND", "PLAYERDIE",
    /*  6 */ "TURRETSHOOT",   "EXPLOSION",     "SQUISH",        "SNAKESPIT",     "SLUGATTACK",    "PLAYERJUMP",
    /* 12 */ "PLAYERGUN",     "RICOCHET",      "COLLECTAMMO",   "COLLECTKEY",    "COLLECTONEUP",  "USEKEYCARD",
    /* 18 */ "NOKEY",         "OPENDOOR",      "USESWITCH",     "LASERSHOT",     "USESHARD",      "ROAR",
    /* 24 */ "DANGER",        "BLEEPBLOOP",    "SPECIALMOVE",   "COLLECTBONUS",  "COLLECTHEALTH", "ZING",
    /* 30 */ "BOOM",          "COLLECTPOTION", "",              "COLLECTVALUE",  "",              "CRUSHERMOVE",
    /* 36 */ "FALLINGBLOCK",  "BLOCKPUSHED",   "SEWERMUTTHROW", "DROPSLIME",     "BEACONACTIVE",  "NAGTIMERTICK",
};
constexpr Names kBioMenace1Music[] = {
    /*  0 */ "CRUISING",   "WEASEL",     "BIOTHEME1",  "SNAKESAVE",  "DIRTYWATER", "ROCKINIT",
    /*  6 */ "BAYOU",      "ROBOTY",     "PRISONER",   "DRSHOCK",    "CHASING",    "LIKEITWAS",
    /* 12 */ "FANFARE",    "SAVED",      "RESTING",    "CANTGET",    "NONVINCE",   "THECITY",
};

// The sources' NUMSOUNDS and music counts.
static_assert(std::size(kWolf14Sounds) == 87 && std::size(kWolf14Music) == 27);
static_assert(std::size(kWolfEarlySounds) == 69 && std::size(kWolfEarlyMusic) == 27);
static_assert(std::size(kSpearSounds) == 81 && std::size(kSpearMusic) == 24);
static_assert(std::size(kKeenDreamsSounds) == 28);
static_assert(std::size(kCatacomb3DSounds) == 30 && std::size(kCatacombAbyssSounds) == 34);
static_assert(std::size(kKeen4Sounds) == 52 && std::size(kKeen4Music) == 6);
static_assert(std::size(kKeen5Sounds) == 64 && std::size(kKeen5Music) == 14);
static_assert(std::size(kKeen6Sounds) == 60 && std::size(kKeen6Music) == 9);
static_assert(std::size(kBioMenace1Sounds) == 42 && std::size(kBioMenace1Music) == 18);

// Game table rows (archive/game_table.cpp) and extension letters.
constexpr int kKeen4Rows[] = {4};
constexpr int kKeen5Rows[] = {5};
constexpr int kKeen6Rows[] = {6};
constexpr int kKeenDreamsRows[] = {7};
constexpr int kCatacomb3DRows[] = {32};
constexpr int kBioMenace1Rows[] = {34};
constexpr int kWolfensteinRows[] = {43, 44, 45};

constexpr Names kKeen4Letters[] = {"CK4"};
constexpr Names kKeen5Letters[] = {"CK5"};
constexpr Names kKeen6Letters[] = {"CK6"};
// KDREAMS.AUD as shipped; the source names its files .KDR.
constexpr Names kKeenDreamsLetters[] = {"AUD", "KDR"};
constexpr Names kCatacomb3DLetters[] = {"C3D"};
constexpr Names kCatacombAbyssLetters[] = {"ABS"};
constexpr Names kWolf14Letters[] = {"WL1", "WL3", "WL6"};
constexpr Names kWolfEarlyLetters[] = {"WL1"};
constexpr Names kSpearLetters[] = {"SOD", "SDM"};
constexpr Names kBioMenace1Letters[] = {"BM1"};

// The digitised sound slots sit between the AdLib sounds and the songs, one per sound.
constexpr int musicStartOf(std::span<const Names> sounds) { return 3 * static_cast<int>(sounds.size()); }

const GameSoundNames kTables[] = {
    {"Commander Keen 4", kKeen4Rows, kKeen4Letters, kKeen4Sounds, musicStartOf(kKeen4Sounds), kKeen4Music},
    {"Commander Keen 5", kKeen5Rows, kKeen5Letters, kKeen5Sounds, musicStartOf(kKeen5Sounds), kKeen5Music},
    {"Commander Keen 6", kKeen6Rows, kKeen6Letters, kKeen6Sounds, musicStartOf(kKeen6Sounds), kKeen6Music},
    {"Keen Dreams", kKeenDreamsRows, kKeenDreamsLetters, kKeenDreamsSounds, musicStartOf(kKeenDreamsSounds), {}},
    {"Catacomb 3-D", kCatacomb3DRows, kCatacomb3DLetters, kCatacomb3DSounds, musicStartOf(kCatacomb3DSounds),
     kCatacombMusic},
    {"Catacomb Abyss", {}, kCatacombAbyssLetters, kCatacombAbyssSounds, musicStartOf(kCatacombAbyssSounds),
     kCatacombMusic},
    {"Wolfenstein 3-D", kWolfensteinRows, kWolf14Letters, kWolf14Sounds, musicStartOf(kWolf14Sounds), kWolf14Music},
    {"Wolfenstein 3-D (early shareware)", kWolfensteinRows, kWolfEarlyLetters, kWolfEarlySounds,
     musicStartOf(kWolfEarlySounds), kWolfEarlyMusic},
    {"Spear of Destiny", {}, kSpearLetters, kSpearSounds, musicStartOf(kSpearSounds), kSpearMusic},
    {"Bio Menace 1", kBioMenace1Rows, kBioMenace1Letters, kBioMenace1Sounds, musicStartOf(kBioMenace1Sounds),
     kBioMenace1Music},
};

bool namesGame(const GameSoundNames& t, int gameRow, const std::string& letters) {
  for (int row : t.rows)
    if (row == gameRow) return true;
  for (Names l : t.extensions)
    if (l == letters) return true;
  return false;
}

bool hasShapeOf(const GameSoundNames& t, const SoundArchive& a) {
  const int songs = static_cast<int>(t.music.size());
  if (a.pcCount != static_cast<int32_t>(t.sounds.size()) || a.firstSong != t.musicStart) return false;
  if (a.songCount != a.entryCount - a.firstSong) return false;
  if (a.songCount == songs) return true;
  // A header that ends with an extra offset of 0 closes one more, empty chunk
  // after the last song, which the loader counts as a song.
  return a.songCount == songs + 1 && a.entryCount >= 1 && a.entryCount <= kMaxEntries &&
         a.entries[static_cast<size_t>(a.entryCount - 1)].data.empty();
}

}  // namespace

std::span<const GameSoundNames> gameSoundNameTables() { return kTables; }

const GameSoundNames* findGameSoundNames(int gameRow, const std::string& extension, const SoundArchive& archive) {
  const std::string letters = upperCase(lastChars(extension, 3));
  for (const GameSoundNames& t : kTables)
    if (namesGame(t, gameRow, letters) && hasShapeOf(t, archive)) return &t;
  return nullptr;
}

std::string gameSoundName(const GameSoundNames* table, int entryIndex, const SoundArchive& archive) {
  if (table == nullptr || entryIndex < 0 || entryIndex >= archive.entryCount) return {};
  const int soundCount = static_cast<int>(table->sounds.size());
  int number = -1;
  std::span<const Names> names;
  switch (kindOf(archive, entryIndex)) {
    case SoundKind::PcSpeaker:
      number = entryIndex;
      names = table->sounds;
      break;
    case SoundKind::AdLib:
      number = entryIndex - soundCount;
      names = table->sounds;
      break;
    case SoundKind::ImfSong:
      number = entryIndex - table->musicStart;
      names = table->music;
      break;
    case SoundKind::Reserved:
      return {};
  }
  if (number < 0 || number >= static_cast<int>(names.size())) return {};
  return std::string(names[static_cast<size_t>(number)]);
}

ShownName shownEntryName(const GameSoundNames* table, int entryIndex, const SoundArchive& archive) {
  if (entryIndex < 0 || entryIndex > kMaxEntries) return {};
  const SoundEntry& e = archive.entries[static_cast<size_t>(entryIndex)];
  ShownName shown{visibleName(e.name), false};
  const bool song = entryIndex >= archive.firstSong && entryIndex < archive.entryCount;
  if (song) {
    if (const std::optional<WolfSongChunk> wolf = parseWolfSongChunk(e.data)) {
      shown.text = wolfSongDisplayName(*wolf);
      if (!shown.text.empty()) return shown;
    }
  }
  const bool placeholder = shown.text.empty() || shown.text == "<EMPTY>" || (song && shown.text == "[IMF SONG]");
  if (!placeholder) return shown;
  const std::string game = gameSoundName(table, entryIndex, archive);
  if (!game.empty()) shown = {game, true};
  return shown;
}
