#include "process_timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

extern char** environ;

double timeCommand(const Command& command) {
  std::vector<std::string> argStrings = {command.program};
  argStrings.insert(argStrings.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The benchmark's environment less the names unset or set for this command.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    const bool replaced = std::find(command.unset.begin(), command.unset.end(), name) != command.unset.end() ||
                          std::any_of(command.environment.begin(), command.environment.end(),
                                      [&](const auto& kv) { return kv.first == name; });
    if (!replaced) envStrings.push_back(entry);
  }
  for (const auto& [name, value] : command.environment) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Spawned rather than forked, so that the benchmark's own memory is not
  // copied into the time of every run.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (!command.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double timeCommands(const std::vector<Command>& commands) {
  double total = 0;
  for (const Command& c : commands) {
    const double t = timeCommand(c);
    if (t < 0) return -1;
    total += t;
  }
  return total;
}

void runAgainstPeer(benchmark::State& state, const std::function<void()>& prepare,
                    const std::function<double()>& a, const std::function<double()>& b) {
  double totalA = 0, totalB = 0;
  int64_t n = 0;
  for (auto _ : state) {
    double ta = 0, tb = 0;
    if (n % 2 == 0) {
      prepare();
      ta = a();
      prepare();
      tb = b();
    } else {
      prepare();
      tb = b();
      prepare();
      ta = a();
    }
    if (ta < 0 || tb < 0) {
      state.SkipWithError(ta < 0 ? "the program failed" : "the peer failed");
      break;
    }
    state.SetIterationTime(ta);
    totalA += ta;
    totalB += tb;
    ++n;
  }
  if (n == 0) return;
  state.counters["peer_ms"] = totalB * 1000 / static_cast<double>(n);
  state.counters["ratio"] = totalA / totalB;
}

std::filesystem::path buildFolder() { return OMBRELIX_BUILD_DIR; }
