#include "support/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Starts command in folder with the test's environment changed by changes
// ("NAME=VALUE" sets, "?NAME=VALUE" sets unless set, "-NAME" removes), standard
// input from /dev/null and the outputs into the files given. Everything is
// made ready before the fork: a test may have threads of its own, and a
// child of a threaded process may only make async-signal-safe calls until
// it runs the program.
pid_t startChild(const std::vector<std::string>& command, const std::vector<std::string>& changes,
                 const std::string& folder, const std::string& outPath, const std::string& errPath,
                 long long fileSizeLimit) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  const auto find = [&](const std::string& name) {
    return std::find_if(env.begin(), env.end(), [&](const std::string& kv) { return kv.rfind(name + "=", 0) == 0; });
  };
  for (const std::string& change : changes) {
    if (change[0] == '-') {
      if (const auto at = find(change.substr(1)); at != env.end()) env.erase(at);
      continue;
    }
    const bool ifUnset = change[0] == '?';
    const std::string kv = ifUnset ? change.substr(1) : change;
    const auto at = find(kv.substr(0, kv.find('=')));
    if (at == env.end())
      env.push_back(kv);
    else if (!ifUnset)
      *at = kv;
  }
  std::vector<std::string> words(command);
  std::vector<char*> argv, envp;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (auto& kv : env) envp.push_back(kv.data());
  envp.push_back(nullptr);
  const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(120);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(121);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    for (const int fd : {in, out, err})
      if (fd > STDERR_FILENO) ::close(fd);
    if (fileSizeLimit >= 0) ::setrlimit(RLIMIT_FSIZE, &limit);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace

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
  std::vector<std::string> env = {"OMBRELIX_CONSOLE=script", "OMBRELIX_KEYS=" + keysPath,
                                  "OMBRELIX_SCREENS=" + screensPath, "-OMBRELIX_SNAPSHOT", "?ASAN_OPTIONS=detect_leaks=0"};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<std::string> command(runUnder);
  command.push_back(binary.empty() ? std::string(OMBRELIX_BINARY) : binary);
  command.insert(command.end(), args.begin(), args.end());
  const pid_t pid = startChild(command, env, path_, "/dev/null", errPath, fileSizeLimit);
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
  std::vector<std::string> env = {"?ASAN_OPTIONS=detect_leaks=0"};
  env.insert(env.end(), options.env.begin(), options.env.end());
  std::vector<std::string> command(options.runUnder);
  command.push_back(OMBRELIX_BATCH_BINARY);
  command.insert(command.end(), args.begin(), args.end());
  const pid_t pid = startChild(command, env, path_, options.stdOutPath.empty() ? outPath : options.stdOutPath, errPath,
                               options.fileSizeLimit);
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
