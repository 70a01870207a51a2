// The real window (SDL2): the 640x480 pixel layer shown scaled by a whole
// factor with nearest-neighbour sampling, keys delivered in the PC BIOS form
// (a character, or 0 followed by the key's scan code).
#include <SDL.h>

#include <deque>

#include "console/backends.h"
#include "console/cp437.h"
#include "console/dialogs.h"

namespace {

std::string extendedKey(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// PC keyboard scan codes of the editing and function keys.
int scanCodeOf(SDL_Keycode key, Uint16 mod) {
  switch (key) {
    case SDLK_UP: return 72;
    case SDLK_DOWN: return 80;
    case SDLK_LEFT: return 75;
    case SDLK_RIGHT: return 77;
    case SDLK_PAGEUP: return 73;
    case SDLK_PAGEDOWN: return 81;
    case SDLK_HOME: return 71;
    case SDLK_END: return 79;
    case SDLK_INSERT: return 82;
    case SDLK_DELETE: return 83;
    case SDLK_F11: return 133;
    case SDLK_F12: return 134;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return 59 + (key - SDLK_F1);
  // The keypad with Num Lock off acts as the editing keys.
  if (!(mod & KMOD_NUM)) {
    switch (key) {
      case SDLK_KP_8: return 72;
      case SDLK_KP_2: return 80;
      case SDLK_KP_4: return 75;
      case SDLK_KP_6: return 77;
      case SDLK_KP_9: return 73;
      case SDLK_KP_3: return 81;
      case SDLK_KP_7: return 71;
      case SDLK_KP_1: return 79;
      case SDLK_KP_0: return 82;
      case SDLK_KP_PERIOD: return 83;
      default: break;
    }
  }
  return 0;
}

// Scan codes that Alt with a letter or digit gives.
int altScanCodeOf(SDL_Keycode key) {
  static const char kLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (key >= SDLK_a && key <= SDLK_z) return kLetterCodes[key - SDLK_a];
  if (key >= SDLK_1 && key <= SDLK_9) return 120 + (key - SDLK_1);
  if (key == SDLK_0) return 129;
  return 0;
}

class WindowBackend : public ConsoleBackend {
 public:
  WindowBackend(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture)
      : window_(window), renderer_(renderer), texture_(texture) {}
  ~WindowBackend() override { shutdown(); }

  std::string pollKey(Console& console) override {
    present(console);
    while (keys_.empty()) {
      SDL_Event e;
      if (!SDL_WaitEvent(&e)) continue;
      handle(console, e);
    }
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }

  bool keyWaiting(Console& console, int timeoutMs) override {
    SDL_Event e;
    if (keys_.empty() && SDL_WaitEventTimeout(&e, timeoutMs)) handle(console, e);
    while (SDL_PollEvent(&e)) handle(console, e);
    return !keys_.empty();
  }

  void showScreen(Console& console) override { present(console); }

  void setTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }

  bool showsPixels() const override { return true; }

  void shutdown() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_Quit();
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

 private:
  void present(const Console& console) {
    if (!renderer_) return;
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &target, &pitch) == 0) {
      for (int y = 0; y < kPixelHeight; ++y) {
        auto* line = static_cast<Uint8*>(target) + y * pitch;
        const uint8_t* source = &console.pixels[y * kPixelWidth];
        for (int x = 0; x < kPixelWidth; ++x) {
          const auto& rgb = kPalette[source[x] & 15];
          line[3 * x] = rgb[0];
          line[3 * x + 1] = rgb[1];
          line[3 * x + 2] = rgb[2];
        }
      }
      SDL_UnlockTexture(texture_);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void handle(const Console& console, const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        keys_.push_back(kCloseRequestKey);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
          present(console);
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        present(console);
        break;
      case SDL_TEXTINPUT: {
        // Control and Alt combinations were delivered by their key press.
        const SDL_Keymod mod = SDL_GetModState();
        if ((mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_MODE))) break;
        if ((mod & KMOD_LALT) && !(mod & KMOD_CTRL)) break;
        textKeys(e.text.text);
        break;
      }
      case SDL_KEYDOWN:
        keyDown(e.key.keysym);
        break;
      default:
        break;
    }
  }

  // Typed text comes as UTF-8; each character that code page 437 has is one key.
  void textKeys(const char* text) {
    const std::string s(text);
    for (size_t i = 0; i < s.size();) {
      const auto lead = static_cast<unsigned char>(s[i]);
      const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      char32_t c = n == 1 ? lead : lead & (0x7F >> n);
      for (size_t k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      i += n;
      if (c >= 32 && c < 127) {
        keys_.push_back(std::string(1, static_cast<char>(c)));
      } else if (c >= 128) {
        const int code = cp437Of(c);
        if (code >= 128) keys_.push_back(std::string(1, static_cast<char>(code)));
      }
    }
  }

  void keyDown(const SDL_Keysym& sym) {
    const SDL_Keycode key = sym.sym;
    const Uint16 mod = sym.mod;
    if (const int scan = scanCodeOf(key, mod)) {
      keys_.push_back(extendedKey(scan));
      return;
    }
    switch (key) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: keys_.push_back("\r"); return;
      case SDLK_ESCAPE: keys_.push_back("\x1b"); return;
      case SDLK_TAB: keys_.push_back("\t"); return;
      case SDLK_BACKSPACE: keys_.push_back("\b"); return;
      default: break;
    }
    const bool ctrl = (mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_MODE));
    // Ctrl+Shift+Z is the other common redo key: it comes as Ctrl+Y.
    if (ctrl && key == SDLK_z && (mod & KMOD_SHIFT)) {
      keys_.push_back(std::string(1, kKeyRedo));
      return;
    }
    if (ctrl && key >= SDLK_a && key <= SDLK_z) {
      keys_.push_back(std::string(1, static_cast<char>(key - SDLK_a + 1)));
      return;
    }
    if ((mod & KMOD_LALT) && !(mod & KMOD_CTRL)) {
      if (const int scan = altScanCodeOf(key)) keys_.push_back(extendedKey(scan));
    }
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  std::deque<std::string> keys_;
};

// The largest whole scale up to 2 at which the window fits on the desktop.
int windowScale() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 2;
  return (mode.w >= 2 * kPixelWidth && mode.h >= 2 * kPixelHeight) ? 2 : 1;
}

}  // namespace

std::unique_ptr<ConsoleBackend> makeWindowBackend() {
  // An interrupt or termination signal ends the program as usual instead of
  // arriving as a close request, which is no command.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const int scale = windowScale();
  SDL_Window* window = SDL_CreateWindow("Ombrelix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        scale * kPixelWidth, scale * kPixelHeight, SDL_WINDOW_RESIZABLE);
  if (!window) {
    SDL_Quit();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                                      kPixelWidth, kPixelHeight)
                                  : nullptr;
  if (!texture) {
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  SDL_RenderSetLogicalSize(renderer, kPixelWidth, kPixelHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  SDL_StartTextInput();
  return std::make_unique<WindowBackend>(window, renderer, texture);
}
