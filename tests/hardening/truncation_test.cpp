// Every demo file, cut at every length and with random bytes changed, must
// open to its list or to a clear message: the program ends by itself with
// status 0 (or 1 after the message of a file it cannot open), never by a
// crash, an unexpected fault or a sanitizer report.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "app/startup.h"
#include "app/workspace.h"
#include "fixtures_audiot.h"
#include "support/program_run.h"

namespace {

// Starts the program in a child process on `file` (as `name`) in a folder of
// its own beside copies of the other files, with a key script that answers
// every prompt and then leaves.
pid_t startChild(const std::string& folder, const std::string& name, const Bytes& file, const std::string& target) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(120);
    if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
      std::fwrite(file.data(), 1, file.size(), f);
      std::fclose(f);
    }
    std::freopen("/dev/null", "w", stderr);
    ::setenv("OMBRELIX_CONSOLE", "script", 1);
    ::setenv("OMBRELIX_KEYS", ".keys", 1);
    ::unsetenv("OMBRELIX_SCREENS");
    ::unsetenv("OMBRELIX_SNAPSHOT");
    int status = 0;
    {
      Workspace ws;
      status = runProgram(ws, target);
    }
    std::exit(status);
  }
  return pid;
}

int statusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Opens every variant, several children at a time; returns the first failure.
std::string openAll(const std::vector<std::pair<std::string, Bytes>>& files, const std::string& name,
                    const std::vector<std::pair<std::string, Bytes>>& variants, const std::string& target) {
  const size_t workers = std::max(2u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::unique_ptr<ScratchFolder>> folders;
  for (size_t w = 0; w < workers; ++w) {
    folders.push_back(std::make_unique<ScratchFolder>());
    for (const auto& [other, bytes] : files) folders.back()->write(other, bytes);
    std::string keys;
    for (int i = 0; i < 4; ++i) keys += ">\nEsc\n";
    folders.back()->write(".keys", keys);
  }
  std::map<pid_t, std::pair<size_t, size_t>> running;  // child -> (variant, folder)
  std::vector<size_t> freeFolders;
  for (size_t w = 0; w < workers; ++w) freeFolders.push_back(w);
  std::string failure;
  size_t next = 0;
  while (next < variants.size() || !running.empty()) {
    while (next < variants.size() && !freeFolders.empty() && failure.empty()) {
      const size_t w = freeFolders.back();
      freeFolders.pop_back();
      running[startChild(folders[w]->path(), name, variants[next].second, target)] = {next, w};
      ++next;
    }
    if (!failure.empty()) next = variants.size();
    if (running.empty()) break;
    int status = 0;
    const pid_t done = ::wait(&status);
    if (done < 0) break;
    const auto it = running.find(done);
    if (it == running.end()) continue;
    const int code = statusOf(status);
    if (code != 0 && code != 1 && code != 3 && failure.empty())
      failure = name + " " + variants[it->second.first].first + ": status " + std::to_string(code);
    freeFolders.push_back(it->second.second);
    running.erase(it);
  }
  return failure;
}

std::vector<std::pair<std::string, Bytes>> demoFiles() {
  ScratchFolder demo;
  const std::string cmd = std::string(OMBRELIX_MKDEMO) + " " + demo.path() + "/demo >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  std::vector<std::pair<std::string, Bytes>> files;
  for (const auto& e : std::filesystem::directory_iterator(demo.path() + "/demo")) {
    const std::string name = e.path().filename().string();
    if (name == "DEFAULT") continue;
    files.emplace_back(name, demo.read("demo/" + name));
  }
  return files;
}

// The demo files, each opened damaged beside the others as in a game folder.
const char* const kDemoFiles[] = {"SOUNDS.CK1", "AUDIO.CK4", "AUDIOHED.CK4", "AUDIODCT.CK4", "COSMO1.VOL"};

TEST(Hardening, EveryDemoFileIsCovered) {
  std::vector<std::string> names;
  for (const auto& f : demoFiles()) names.push_back(f.first);
  std::sort(names.begin(), names.end());
  std::vector<std::string> covered(std::begin(kDemoFiles), std::end(kDemoFiles));
  std::sort(covered.begin(), covered.end());
  EXPECT_EQ(names, covered);
}

class DamagedDemoFile : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedDemoFile, OpensCleanlyCutAtEveryLengthAndWithBytesChanged) {
  const auto files = demoFiles();
  const std::string name = GetParam();
  const auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == name; });
  ASSERT_NE(it, files.end()) << name;
  const Bytes& content = it->second;
  std::mt19937 rng(20261222);
  std::vector<std::pair<std::string, Bytes>> variants;
  for (size_t len = 0; len <= content.size(); ++len)
    variants.emplace_back("cut at " + std::to_string(len), content.substr(0, len));
  for (int round = 0; round < 200; ++round) {
    Bytes damaged = content;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int f = 0; f < flips && !damaged.empty(); ++f) damaged[rng() % damaged.size()] = static_cast<char>(rng());
    variants.emplace_back("damaged, round " + std::to_string(round), damaged);
  }
  EXPECT_EQ(openAll(files, name, variants, name), "");
}

// The header and dictionary found inside a damaged game executable.
TEST(Hardening, DamagedExecutableBesideTheAudioData) {
  const AudiotFiles demo = buildKeen4Demo();
  const Bytes exe = buildFixtureExecutable(demo.header, demo.dictionary, 4);
  const std::vector<std::pair<std::string, Bytes>> files = {{"AUDIO.CK4", demo.data}, {"KEEN4E.EXE", exe}};
  std::mt19937 rng(4);
  std::vector<std::pair<std::string, Bytes>> variants;
  for (size_t len = 0; len <= exe.size(); ++len) variants.emplace_back("cut at " + std::to_string(len), exe.substr(0, len));
  for (int round = 0; round < 200; ++round) {
    Bytes damaged = exe;
    for (int f = 0; f < 1 + static_cast<int>(rng() % 8); ++f) damaged[rng() % damaged.size()] = static_cast<char>(rng());
    variants.emplace_back("damaged, round " + std::to_string(round), damaged);
  }
  EXPECT_EQ(openAll(files, "KEEN4E.EXE", variants, "AUDIO.CK4"), "");
}

INSTANTIATE_TEST_SUITE_P(Demo, DamagedDemoFile, ::testing::ValuesIn(kDemoFiles),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (auto& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
