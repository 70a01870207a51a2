#include "process_timing.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

double timeCommand(const Command& command) {
  std::vector<std::string> argStrings = {command.program};
  argStrings.insert(argStrings.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string folder = command.folder.string();

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(120);
    for (const std::string& name : command.unset) ::unsetenv(name.c_str());
    for (const auto& [name, value] : command.environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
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
