#include "platform/exit_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

#include "platform/termination.h"

namespace {

constexpr size_t kMaxPaths = 16;
constexpr size_t kMaxPathBytes = 4096;
constexpr size_t kMaxChildren = 4;

// A slot is in use while its path is not empty. Slots are filled and emptied
// by the program's one thread; a handler only reads them.
struct Registry {
  std::array<std::array<char, kMaxPathBytes>, kMaxPaths> paths{};
  std::array<std::atomic<int>, kMaxPaths> order{};  // registration number, 0 for a free slot
  std::atomic<int> registered{0};
  std::array<std::atomic<pid_t>, kMaxChildren> children{};
};
Registry gRegistry;

}  // namespace

bool removeAtExit(const std::string& path) {
  if (path.empty() || path.size() >= kMaxPathBytes) return false;
  for (size_t i = 0; i < kMaxPaths; ++i) {
    if (gRegistry.order[i].load() != 0) continue;
    std::memcpy(gRegistry.paths[i].data(), path.c_str(), path.size() + 1);
    gRegistry.order[i].store(++gRegistry.registered);
    return true;
  }
  return false;
}

void forgetAtExit(const std::string& path) {
  for (size_t i = 0; i < kMaxPaths; ++i)
    if (gRegistry.order[i].load() != 0 && path == gRegistry.paths[i].data()) gRegistry.order[i].store(0);
}

void stopChildAtExit(pid_t child) {
  for (auto& slot : gRegistry.children) {
    pid_t none = 0;
    if (slot.compare_exchange_strong(none, child)) return;
  }
}

void forgetChildAtExit(pid_t child) {
  for (auto& slot : gRegistry.children) {
    pid_t expected = child;
    slot.compare_exchange_strong(expected, 0);
  }
}

void runExitCleanup() {
  for (auto& slot : gRegistry.children) {
    const pid_t child = slot.exchange(0);
    if (child > 0) ::kill(child, SIGTERM);
  }
  // Newest first.
  for (;;) {
    size_t newest = kMaxPaths;
    int newestOrder = 0;
    for (size_t i = 0; i < kMaxPaths; ++i) {
      const int o = gRegistry.order[i].load();
      if (o > newestOrder) {
        newestOrder = o;
        newest = i;
      }
    }
    if (newest == kMaxPaths) return;
    gRegistry.order[newest].store(0);
    const char* path = gRegistry.paths[newest].data();
    if (::unlink(path) != 0) ::rmdir(path);
  }
}

void cleanUpOnEndingSignals() { installTerminationHandlers(); }
