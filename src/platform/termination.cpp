#include "platform/termination.h"

#include "platform/exit_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <vector>

namespace {

constexpr int kMaxHooks = 8;
constexpr int kTrackedSlots = 4096;

std::atomic<void (*)()> gHooks[kMaxHooks];
std::atomic<const char*> gTracked[kTrackedSlots];
struct sigaction gPrevious[NSIG];
bool gInstalled = false;

const std::vector<int>& signalList() {
  static const std::vector<int> list = [] {
    std::vector<int> s = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
                          SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGVTALRM,
                          SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
#ifdef SIGSTKFLT
    s.push_back(SIGSTKFLT);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) s.push_back(sig);
    return s;
  }();
  return list;
}

void onTerminatingSignal(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  for (auto& hook : gHooks)
    if (void (*h)() = hook.load()) h();
  removeTrackedTemporaryFiles();
  runExitCleanup();  // the player stopped, its folder removed
  ::sigaction(sig, &gPrevious[sig], nullptr);
  // A real fault happens again on return and reaches the previous handler
  // (the default, or a sanitizer's); a signal that was sent is sent again.
  const bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info && info->si_code > 0;
  if (!fault) ::raise(sig);
  errno = savedErrno;
}

}  // namespace

const int* terminatingSignals(int& count) {
  count = static_cast<int>(signalList().size());
  return signalList().data();
}

void installTerminationHandlers() {
  if (gInstalled) return;
  gInstalled = true;
  struct sigaction action {};
  action.sa_sigaction = onTerminatingSignal;
  action.sa_flags = SA_SIGINFO;
  sigfillset(&action.sa_mask);  // one clean-up at a time
  for (const int sig : signalList()) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0) continue;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    gPrevious[sig] = old;
    ::sigaction(sig, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void addTerminationHook(void (*hook)()) {
  for (auto& slot : gHooks) {
    if (slot.load() == hook) return;
    void (*empty)() = nullptr;
    if (slot.compare_exchange_strong(empty, hook)) return;
  }
}

int trackTemporaryFile(const char* path) {
  for (int i = 0; i < kTrackedSlots; ++i) {
    const char* empty = nullptr;
    if (gTracked[i].compare_exchange_strong(empty, path)) return i;
  }
  return -1;
}

void untrackTemporaryFile(int slot) {
  if (slot >= 0 && slot < kTrackedSlots) gTracked[slot].store(nullptr);
}

void removeTrackedTemporaryFiles() {
  for (auto& slot : gTracked)
    if (const char* path = slot.exchange(nullptr)) ::unlink(path);
}
