#include "scenario.h"

#include <stdlib.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }

}  // namespace

std::vector<Bytes> chunksOfEntries(int entries) {
  const std::vector<Bytes> demo = keen4DemoChunks();  // 6 PC, 6 AdLib, 6 empty, 2 songs
  const int sounds = entries * 150 / 399, reserved = entries * 50 / 399;
  std::vector<Bytes> chunks;
  for (int i = 0; i < sounds; ++i) chunks.push_back(demo[static_cast<size_t>(i % 6)]);
  for (int i = 0; i < sounds; ++i) chunks.push_back(demo[static_cast<size_t>(6 + i % 6)]);
  for (int i = 0; i < reserved; ++i) chunks.emplace_back();
  while (static_cast<int>(chunks.size()) < entries) chunks.push_back(demo[18 + chunks.size() % 2]);
  return chunks;
}

Scenario::Scenario(const AudiotFiles& files) {
  char tmpl[] = "/tmp/ombrelix-bench-XXXXXX";
  dir = ::mkdtemp(tmpl);
  writeFile(dir / "AUDIO.CK4", files.data);
  writeFile(dir / "AUDIOHED.CK4", files.header);
  writeFile(dir / "AUDIODCT.CK4", files.dictionary);
  std::error_code ec;
  fs::copy_file(buildFolder() / "OMBRELIX.DAT", dir / "OMBRELIX.DAT", ec);
}

Scenario::~Scenario() {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

Command Scenario::editor(const std::string& target, const std::string& keys) const {
  // One key file for each script, so that runs of several never meet.
  const std::string keyFile = ".keys-" + std::to_string(std::hash<std::string>{}(keys));
  writeFile(dir / keyFile, keys);
  Command c{OMBRELIX_BINARY, {target}, dir, {{"OMBRELIX_CONSOLE", "script"}, {"OMBRELIX_KEYS", keyFile}}, {}};
  c.unset = {"VOXTRAM_WAV"};
  return c;
}

Command Scenario::batch(std::vector<std::string> args) const {
  return Command{OMBRELIX_BATCH_BINARY, std::move(args), dir, {}, {}};
}

Command Scenario::here(std::string program, std::vector<std::string> args) const {
  return Command{std::move(program), std::move(args), dir, {}, {}};
}

void Scenario::remove(const std::string& name) const {
  std::error_code ec;
  fs::remove_all(dir / name, ec);
}
