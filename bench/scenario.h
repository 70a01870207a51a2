// A temporary folder holding an AUDIOT archive (with its header, dictionary
// and the player package), and the program's runs on it.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures_audiot.h"
#include "process_timing.h"

// The chunks of an archive of `entries` entries in the proportions of a Keen
// 4-6 game's: PC sounds, as many AdLib sounds, an eighth of them empty
// (reserved) chunks and the rest songs; 399 entries give 150, 150, 50 and 49.
std::vector<Bytes> chunksOfEntries(int entries);

struct Scenario {
  std::filesystem::path dir;
  explicit Scenario(const AudiotFiles& files);
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // The editor on target with the scripted console and the keys.
  Command editor(const std::string& target, const std::string& keys) const;
  // ombrelix-batch with the arguments.
  Command batch(std::vector<std::string> args) const;
  // A command run in the folder.
  Command here(std::string program, std::vector<std::string> args) const;
  // Removes a file or folder of the scenario, if it is there.
  void remove(const std::string& name) const;
};
