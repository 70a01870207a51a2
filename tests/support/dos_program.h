// Small DOS programs for the tests that run DOSBox, assembled with nasm
// (Debian package nasm): an MZ executable that copies bytes of files (its
// own file among them) into other files and exits, standing in for a game
// that reads its sounds.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"

struct DosCopy {
  std::string from;      // a DOS file name in the current folder
  uint32_t offset = 0;   // where the bytes start in it
  uint32_t length = 0xFFFFFFFF;  // how many (all to the end by default)
  std::string to;        // the file made of them
};

// The MZ file (built with nasm -f bin, header and all): its load image holds
// the program and its data first, then `placed` byte strings at their
// offsets of the load image, with filler (0x90, no zero bytes) between them.
// Empty when nasm is missing or fails (`log` says why).
Bytes assembleDosCopier(const std::vector<DosCopy>& copies, const std::vector<std::pair<size_t, Bytes>>& placed,
                        std::string* log = nullptr);

// Whether a program is found on $PATH.
bool programOnPath(const std::string& name);
