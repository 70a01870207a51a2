// Runs the real ombrelix binary with the key script backend in a scratch
// folder and reads back what a person would have seen.
#pragma once
#include <string>
#include <vector>

#include "platform/bytes.h"

struct ScreenDump {
  std::string waitFor;  // "key N", "line N", or "wait N" where a wait ended while a song played
  std::vector<std::string> rows;  // 30 rows, UTF-8
  std::string circles;            // " x,y,r,c ..." as dumped
  std::string title;              // the window's title
  // The row as text (empty when out of range).
  std::string row(size_t i) const { return i < rows.size() ? rows[i] : std::string(); }
  // All rows joined by line feeds.
  std::string text() const;
  // All rows as one running text, for messages that wrap: a full row runs on
  // into the next, any other row ends with one blank.
  std::string flowing() const;
};

struct RunResult {
  int exitStatus = -1;
  std::string stdErr;
  std::vector<ScreenDump> screens;
  ScreenDump exitScreen;  // the screen as the program left it when it ended ("exit")
  const ScreenDump& last() const;
};

// What a run of ombrelix-batch gave.
struct BatchRunResult {
  int exitStatus = -1;
  std::string stdOut;
  std::string stdErr;
};
struct BatchRunOptions {
  std::vector<std::string> env;  // NAME=VALUE
  long fileSizeLimit = -1;       // bytes, as `ulimit -f` sets it
  std::string stdOutPath;        // standard output goes there instead of being read back
};

class ScratchFolder {
 public:
  // Whether run() lends the folder the build's player package OMBRELIX.DAT
  // (when the folder has none of its own) for the time of the run.
  bool withPlayerPackage = true;
  // The file size limit of the run in bytes (as `ulimit -f` sets it), or none.
  long long fileSizeLimit = -1;
  // A command that runs the program (strace and its options), or none.
  std::vector<std::string> runUnder;
  // The program run() starts: the build's ombrelix when empty.
  std::string binary;
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const Bytes& content) const;
  Bytes read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Runs ombrelix in this folder (its current folder) with the arguments and
  // the key script (one item a line, as OMBRELIX_KEYS reads it).
  RunResult run(const std::vector<std::string>& args, const std::string& keys,
                const std::vector<std::string>& extraEnv = {}) const;
  // Runs ombrelix-batch in this folder with the arguments.
  BatchRunResult runBatch(const std::vector<std::string>& args, const BatchRunOptions& options = {}) const;

 private:
  std::string path_;
};

// The names in a folder, sorted; empty when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);
// A copy of the build's ombrelix at `dir`/`subfolder`/ombrelix, for runs that
// must not find what lies beside the build's program; returns its path.
std::string copyProgram(const ScratchFolder& dir, const std::string& subfolder);

// Bytes from a list of values, for fixtures written inline.
Bytes bytesOf(std::initializer_list<int> values);
