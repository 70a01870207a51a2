// The runs on COSMO-type archives: unpacking one into its members with a
// list file, and packing one from such a list.
#pragma once
#include "app/workspace.h"

// Unpacks every member of the opened archive beside it, with a list file.
[[noreturn]] void extractCosmoArchive(Console& console, const OpenedFile& file);
// Packs a COSMO-type archive from the opened list file.
[[noreturn]] void createCosmoArchive(Console& console, const OpenedFile& file);
