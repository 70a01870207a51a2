// The commands of ombrelix-batch. Each is one routine with a row of its own
// in the command table: its name, its arguments, a summary and its help.
// A new command is a routine and a row (batch_commands.cpp).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_error.h"

// A command's arguments: the positional ones in order, and the options that
// were given with their values ("--format" -> "wave"; a flag has none).
struct CommandArguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::optional<std::string> option(const std::string& name) const;
  bool flag(const std::string& name) const { return options.count(name) > 0; }
};

struct BatchCommand {
  const char* name;
  const char* arguments;  // the usage after the name, e.g. "FILE DIR [--format raw|wave|bitmap]"
  const char* summary;    // one line for the list of commands
  const char* help;       // what `--help` shows below the usage line
  std::vector<std::string> valueOptions;  // options with a value: "--format wave" or "--format=wave"
  std::vector<std::string> flagOptions;   // options without one
  size_t minPositional;
  size_t maxPositional;
  BatchResult (*run)(const CommandArguments& arguments);
};

const std::vector<BatchCommand>& batchCommands();
// The arguments after the command's name, by the command's options and count;
// "--" ends the options.
Result<CommandArguments, BatchError> parseArguments(const BatchCommand& command, const std::vector<std::string>& args);

// The usage error of a command: "Usage: ombrelix-batch NAME ARGUMENTS".
Failure<BatchError> usageFailure(const std::string& commandName);

// The whole program: the arguments after the program's name; gives the exit
// status (0, or 1 after one line on standard error).
int runBatch(const std::vector<std::string>& arguments);

// Writes the text to standard output at once; a failed write is an error
// like any other.
BatchResult printOutput(const std::string& text);

// The routines of the commands.
BatchResult runInfo(const CommandArguments& arguments);
BatchResult runExport(const CommandArguments& arguments);
BatchResult runRebuild(const CommandArguments& arguments);
BatchResult runUnpack(const CommandArguments& arguments);
BatchResult runPack(const CommandArguments& arguments);
BatchResult runRender(const CommandArguments& arguments);
BatchResult runMidi(const CommandArguments& arguments);
BatchResult runMidiToImf(const CommandArguments& arguments);
BatchResult runDro(const CommandArguments& arguments);
BatchResult runVgm(const CommandArguments& arguments);
BatchResult runInstrument(const CommandArguments& arguments);
BatchResult runDroToImf(const CommandArguments& arguments);
BatchResult runPatchExe(const CommandArguments& arguments);
BatchResult runTry(const CommandArguments& arguments);
BatchResult runPicture(const CommandArguments& arguments);
