#pragma once
struct Workspace;

// Rebuilds and saves an archive from an export folder's LIST.TXT; never returns.
[[noreturn]] void rebuildFromList(Workspace& ws);
