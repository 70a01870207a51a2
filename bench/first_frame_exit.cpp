// Preloaded into a program that shows a window: the program ends at once when
// its first frame has been handed to the X server, so that the time to the
// first frame is the time the process runs.
#include <dlfcn.h>
#include <unistd.h>

extern "C" void SDL_RenderPresent(void* renderer) {
  using Present = void (*)(void*);
  const auto present = reinterpret_cast<Present>(::dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  if (present) present(renderer);
  ::_exit(present ? 0 : 1);
}
