#include "support/program_run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string ScreenDump::text() const {
  std::string s;
  for (const auto& r : rows) s += r + "\n";
  return s;
}

std::string ScreenDump::flowing() const {
  std::string s;
  for (const auto& r : rows) {
    size_t columns = 0;
    for (const char c : r)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
    s += r;
    if (columns < 80) s += ' ';
  }
  return s;
}

const ScreenDump& RunResult::last() const {
  static const ScreenDump none;
  return screens.empty() ? none : screens.back();
}

ScratchFolder::ScratchFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ombrelix-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) std::abort();
  path_ = buf.data();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ScratchFolder::write(const std::string& name, const Bytes& content) const {
  std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
  std::ofstream(file(name), std::ios::binary) << content;
}

Bytes ScratchFolder::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ScratchFolder::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

RunResult ScratchFolder::run(const std::vector<std::string>& args, const std::string& keys,
                             const std::vector<std::string>& extraEnv) const {
  const std::string keysPath = path_ + "/.keys", screensPath = path_ + "/.screens", errPath = path_ + "/.stderr";
  std::ofstream(keysPath, std::ios::binary) << keys;
  std::filesystem::remove(screensPath);
  // The build's player package lies beside the sound file for the run, as a
  // user keeps it, unless the test put an OMBRELIX.DAT of its own there.
  std::error_code ec;
  const bool lendPackage = withPlayerPackage && !exists("OMBRELIX.DAT") &&
                           std::filesystem::copy_file(std::string(OMBRELIX_BUILD_DIR) + "/OMBRELIX.DAT",
                                                      file("OMBRELIX.DAT"), ec);
  RunResult result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(path_.c_str()) != 0) ::_exit(120);
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::freopen(errPath.c_str(), "w", stderr);
    ::setenv("OMBRELIX_CONSOLE", "script", 1);
    ::setenv("OMBRELIX_KEYS", keysPath.c_str(), 1);
    ::setenv("OMBRELIX_SCREENS", screensPath.c_str(), 1);
    ::unsetenv("OMBRELIX_SNAPSHOT");
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    if (fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (const auto& kv : extraEnv) {
      const auto eq = kv.find('=');
      ::setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    std::vector<std::string> copies(runUnder);
    copies.push_back(binary.empty() ? std::string(OMBRELIX_BINARY) : binary);
    copies.insert(copies.end(), args.begin(), args.end());
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (lendPackage) std::filesystem::remove(file("OMBRELIX.DAT"), ec);
  result.stdErr = read(".stderr");
  std::ifstream in(screensPath, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("--- ", 0) == 0) {
      ScreenDump d;
      d.waitFor = line.substr(4);
      for (int r = 0; r < 30 && std::getline(in, line); ++r) d.rows.push_back(line);
      if (std::getline(in, line) && line.rfind("circles:", 0) == 0) d.circles = line.substr(8);
      if (std::getline(in, line) && line.rfind("title: ", 0) == 0) d.title = line.substr(7);
      if (d.waitFor == "exit")
        result.exitScreen = d;
      else
        result.screens.push_back(d);
    }
  }
  return result;
}

BatchRunResult ScratchFolder::runBatch(const std::vector<std::string>& args, const BatchRunOptions& options) const {
  const std::string outPath = path_ + "/.stdout", errPath = path_ + "/.stderr";
  std::filesystem::remove(outPath);
  BatchRunResult result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(path_.c_str()) != 0) ::_exit(120);
    std::freopen("/dev/null", "r", stdin);
    std::freopen(options.stdOutPath.empty() ? outPath.c_str() : options.stdOutPath.c_str(), "w", stdout);
    std::freopen(errPath.c_str(), "w", stderr);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    for (const auto& kv : options.env) {
      const auto eq = kv.find('=');
      ::setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
    }
    if (options.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    std::string bin = OMBRELIX_BATCH_BINARY;
    argv.push_back(bin.data());
    std::vector<std::string> copies(args);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.stdOut = read(".stdout");
  result.stdErr = read(".stderr");
  return result;
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string copyProgram(const ScratchFolder& dir, const std::string& subfolder) {
  const std::string to = dir.file(subfolder + "/ombrelix");
  std::filesystem::create_directories(dir.file(subfolder));
  std::filesystem::copy_file(OMBRELIX_BINARY, to, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(to, std::filesystem::perms::owner_all);
  return to;
}

Bytes bytesOf(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(static_cast<char>(v & 0xFF));
  return b;
}
