// The import command, and the messages of a file the readers refuse.
#pragma once
#include <string>

#include "app/workspace.h"
#include "exchange/exchange_formats.h"

// Reads one file, asked for by name, into the clipboards.
void importSound(Workspace& ws);

// Shows the message of what the reader found wrong with the file `fileName`
// of `folder` and ends the command (CommandFailed); returns only when
// nothing was wrong.
void reportImportFault(Console& console, const std::string& folder, const std::string& fileName,
                       const ImportOutcome& outcome);
