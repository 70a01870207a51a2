#pragma once
struct Workspace;

constexpr int kCosmoDirectorySize = 4000;

// Unpacks every member of a COSMO-type archive beside it, with a list file.
[[noreturn]] void extractCosmoArchive(Workspace& ws);
// Packs a COSMO-type archive from a list file.
[[noreturn]] void createCosmoArchive(Workspace& ws);
