// Placeholder until the AUDIOT loader lands.
#include "app/workspace.h"
#include "archive/audio_formats.h"

HuffmanTables loadHuffmanTables(const Bytes&) { return {}; }
Bytes passThroughDictionary() { return {}; }
Bytes decodeChunk(const HuffmanTables&, const Bytes&, int32_t) { return {}; }
void loadAudioArchive(Workspace&) {}
void saveArchive(Workspace&) {}
void writePatchScript(Workspace&, const std::string&) {}
