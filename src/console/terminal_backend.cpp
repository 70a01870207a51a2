// The terminal backend: the text grid drawn with ANSI escape sequences on a
// tty in raw mode, keys decoded from what the terminal sends. The terminal's
// settings are put back on every way out: shutdown, exit, every signal that
// ends the program. An interrupt (SIGINT) arrives as Ctrl+C, which acts as
// Esc.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "console/backends.h"
#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/terminal_codes.h"
#include "platform/program_exit.h"
#include "platform/termination.h"

namespace {

constexpr char kEsc = '\x1b';

std::string extendedKey(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// Scan codes that Alt with a letter or digit gives; terminals send Alt+x as Esc x.
int altScanCodeOf(char c) {
  static const char kLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return kLetterCodes[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterCodes[c - 'A'];
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  return 0;
}

// The scan code of a CSI or SS3 sequence's final byte (xterm's cursor keys,
// keypad and F1-F4).
int scanCodeOfFinal(char final) {
  switch (final) {
    case 'A': return 72;
    case 'B': return 80;
    case 'C': return 77;
    case 'D': return 75;
    case 'H': return 71;
    case 'F': return 79;
    case 'P': return 59;
    case 'Q': return 60;
    case 'R': return 61;
    case 'S': return 62;
    case 'Z': return 15;  // Shift+Tab
    default: return 0;
  }
}

// The scan code of "CSI n ~" (VT220 editing and function keys).
int scanCodeOfTilde(int n) {
  switch (n) {
    case 1: case 7: return 71;
    case 2: return 82;
    case 3: return 83;
    case 4: case 8: return 79;
    case 5: return 73;
    case 6: return 81;
    case 11: case 12: case 13: case 14: case 15: return 59 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return 64 + (n - 17);
    case 23: return 133;
    case 24: return 134;
    default: return 0;
  }
}

TerminalKey keyOfScanCode(size_t used, int scan) { return {used, scan ? extendedKey(scan) : std::string()}; }

TerminalKey decodeCsi(std::string_view in, bool complete) {
  // The Linux console's F1-F5: Esc [ [ A to E.
  if (in.size() >= 3 && in[2] == '[') {
    if (in.size() < 4) return complete ? TerminalKey{3, ""} : TerminalKey{};
    const char f = in[3];
    return keyOfScanCode(4, f >= 'A' && f <= 'E' ? 59 + (f - 'A') : 0);
  }
  // Parameters after the first (after a ';') only carry modifier keys, which are ignored.
  size_t i = 2;
  int first = 0;
  bool inFirst = true;
  while (i < in.size() && in[i] >= 0x30 && in[i] <= 0x3F) {
    if (in[i] < '0' || in[i] > '9')
      inFirst = false;
    else if (inFirst && first < 1000)
      first = first * 10 + (in[i] - '0');
    ++i;
  }
  while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x2F) ++i;
  if (i >= in.size()) return complete ? TerminalKey{in.size(), ""} : TerminalKey{};
  const char final = in[i];
  if (final < 0x40 || final > 0x7E) return {i, ""};  // broken sequence: drop it, keep the byte
  if (final == '~') return keyOfScanCode(i + 1, scanCodeOfTilde(first));
  return keyOfScanCode(i + 1, scanCodeOfFinal(final));
}

TerminalKey decodeUtf8(std::string_view in, bool complete) {
  const auto lead = static_cast<unsigned char>(in[0]);
  size_t n = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (n == 0) return {1, ""};
  if (in.size() < n) {
    for (size_t k = 1; k < in.size(); ++k)
      if ((static_cast<unsigned char>(in[k]) & 0xC0) != 0x80) return {k, ""};
    return complete ? TerminalKey{in.size(), ""} : TerminalKey{};
  }
  char32_t c = lead & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(in[k]);
    if ((b & 0xC0) != 0x80) return {k, ""};
    c = (c << 6) | (b & 0x3F);
  }
  const int code = cp437Of(c);
  if (code < 128) return {n, ""};  // no code page 437 character, or an overlong ASCII form
  return {n, std::string(1, static_cast<char>(code))};
}

// ANSI colour numbers in the order of the 16 VGA palette colours.
int ansiColour(int vga, bool background) {
  static const int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int base = (vga & 8) ? (background ? 100 : 90) : (background ? 40 : 30);
  return base + kOrder[vga & 7];
}

// Everything the signal handlers and the exit hook need to put the terminal
// back, and to take it again after a stop.
struct SavedTerminal {
  volatile sig_atomic_t active = 0;
  // Given back for a stop (SIGTSTP, SIGTTIN, SIGTTOU): taken again on SIGCONT.
  volatile sig_atomic_t suspended = 0;
  termios settings{};
  termios raw{};
};
SavedTerminal gSaved;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gInterrupted = 0;
volatile sig_atomic_t gContinued = 0;  // the terminal was taken again: the screen is drawn whole

// Only async-signal-safe calls: this runs from signal handlers too.
void restoreTerminal() {
  if (!gSaved.active) return;
  gSaved.active = 0;
  static const char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
  ssize_t ignored = ::write(1, kLeave, sizeof kLeave - 1);
  (void)ignored;
  ::tcsetattr(0, TCSANOW, &gSaved.settings);
}

// A stop from outside (kill -TSTP, or a read or a change of the terminal
// from the background): the terminal is given back as it was, then the
// process stops as the signal's default would stop it.
void onStop(int signal) {
  const int savedErrno = errno;
  if (gSaved.active) {
    restoreTerminal();
    gSaved.suspended = 1;
  }
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction own {};
  ::sigaction(signal, &stop, &own);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::kill(::getpid(), signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);  // the process stops here until SIGCONT
  ::sigaction(signal, &own, nullptr);
  errno = savedErrno;
}

// Continued: the terminal is taken again in the foreground. In the background
// it stays as the shell has it; the next read there stops the process again
// (SIGTTIN), and `fg` continues it once more.
void onContinue(int) {
  const int savedErrno = errno;
  if (gSaved.suspended && ::tcgetpgrp(0) == ::getpgrp()) {
    gSaved.suspended = 0;
    gSaved.active = 1;
    ::tcsetattr(0, TCSANOW, &gSaved.raw);
    static const char kEnter[] = "\x1b[?1049h";
    ssize_t ignored = ::write(1, kEnter, sizeof kEnter - 1);
    (void)ignored;
    gContinued = 1;
  }
  errno = savedErrno;
}

void onResize(int) { gResized = 1; }

void onInterrupt(int) { gInterrupted = 1; }

// The terminal's size in cells; 0 x 0 when it cannot be told.
std::pair<int, int> terminalSize() {
  winsize size{};
  if (::ioctl(1, TIOCGWINSZ, &size) != 0) return {0, 0};
  return {size.ws_col, size.ws_row};
}

void writeAll(const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    const ssize_t n = ::write(1, s.data() + off, s.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

class TerminalBackend : public ConsoleBackend {
 public:
  ~TerminalBackend() override { shutdown(); }

  std::string pollKey(Console& console) override {
    present(console);
    for (;;) {
      if (gContinued || gResized) {
        gContinued = 0;
        gResized = 0;
        shown_.clear();
        present(console);
      }
      if (gInterrupted) {
        gInterrupted = 0;
        return kInterruptKey;
      }
      if (!pending_.empty()) {
        const TerminalKey k = decodeTerminalKey(pending_, false);
        if (k.used) {
          pending_.erase(0, k.used);
          if (accepted(k.key)) return k.key;
          continue;
        }
      }
      // The rest of an escape sequence comes at once; a lone Esc is followed by silence.
      pollfd p{0, POLLIN, 0};
      const int r = ::poll(&p, 1, pending_.empty() ? -1 : 50);
      if (r < 0 && errno == EINTR) continue;  // a resize or a continue redraws at the top
      if (r == 0) {
        const TerminalKey k = decodeTerminalKey(pending_, true);
        pending_.erase(0, k.used);
        if (accepted(k.key)) return k.key;
        continue;
      }
      char buf[256];
      const ssize_t n = r > 0 ? ::read(0, buf, sizeof buf) : -1;
      if (n > 0) {
        pending_.append(buf, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal has gone: no key will ever come.
        restoreTerminal();
        std::fprintf(stderr, "ombrelix: the terminal was closed\n");
        throw ProgramExit{1};
      }
    }
  }

  bool keyWaiting(Console&, int timeoutMs) override {
    if (!pending_.empty() || gInterrupted) return true;
    pollfd p{0, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
  }

  void showScreen(Console& console) override { present(console); }

  void finalScreen(const Console& console) override {
    if (console.keepLogAfterExit) log_ = screenRows(console);
  }

  // The log of a run that ended by itself is printed again below the
  // restored screen, so that it can still be read.
  void shutdown() override {
    const bool wasActive = gSaved.active;
    restoreTerminal();
    if (!wasActive || log_.empty()) return;
    size_t used = log_.size();
    while (used > 0 && log_[used - 1].empty()) --used;
    std::string out;
    // The terminal is back in its own mode, which turns a line feed into a line end.
    for (size_t r = 0; r < used; ++r) out += log_[r] + "\n";
    writeAll(out);
    log_.clear();
  }

 private:
  // While the terminal is too small to show the screen, keys are dropped
  // (the user cannot see what they would do), except Ctrl+C.
  bool accepted(const std::string& key) const { return !key.empty() && (!tooSmall_ || key == kInterruptKey); }

  void present(const Console& console) {
    const auto [columns, lines] = terminalSize();
    if (columns > 0 && lines > 0 && (columns < kTextColumns || lines < kTextRows)) {
      const std::string ask = "Please make the terminal at least 80x30 (it is " + std::to_string(columns) + "x" +
                              std::to_string(lines) + ").";
      const std::string line = ask.substr(0, static_cast<size_t>(columns));
      const int column = (columns - static_cast<int>(line.size())) / 2;
      writeAll("\x1b[?25l\x1b[0m\x1b[2J\x1b[" + std::to_string(lines / 2 + 1) + ";" + std::to_string(column + 1) + "H" +
               line);
      shown_.clear();
      tooSmall_ = true;
      return;
    }
    tooSmall_ = false;
    std::string out = "\x1b[?25l";
    if (shown_.empty()) out += "\x1b[0m\x1b[2J";
    const std::vector<std::string> rows = terminalRows(console);
    shown_.resize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r] == shown_[r]) continue;
      out += "\x1b[" + std::to_string(r + 1) + ";1H" + rows[r] + "\x1b[0m";
      shown_[r] = rows[r];
    }
    const int column = console.cursorColumn < kTextColumns ? console.cursorColumn : kTextColumns - 1;
    out += "\x1b[" + std::to_string(console.cursorRow + 1) + ";" + std::to_string(column + 1) + "H\x1b[?25h";
    writeAll(out);
  }

  std::string pending_;
  std::vector<std::string> shown_;
  std::vector<std::string> log_;
  bool tooSmall_ = false;
};

}  // namespace

TerminalKey decodeTerminalKey(std::string_view in, bool complete) {
  if (in.empty()) return {};
  const auto first = static_cast<unsigned char>(in[0]);
  if (first == 0x7F) return {1, "\b"};  // most terminals send DEL for Backspace
  if (first >= 0x80) return decodeUtf8(in, complete);
  if (first != 0x1B) return {1, std::string(1, in[0])};
  if (in.size() == 1) return complete ? TerminalKey{1, std::string(1, kEsc)} : TerminalKey{};
  if (in[1] == '[') return decodeCsi(in, complete);
  if (in[1] == 'O') {
    if (in.size() < 3) return complete ? TerminalKey{1, std::string(1, kEsc)} : TerminalKey{};
    if (in[2] == 'M') return {3, "\r"};  // keypad Enter in application mode
    return keyOfScanCode(3, scanCodeOfFinal(in[2]));
  }
  if (const int scan = altScanCodeOf(in[1])) return keyOfScanCode(2, scan);
  return {1, std::string(1, kEsc)};
}

std::vector<std::string> terminalRows(const Console& console) {
  std::array<std::array<int, kTextColumns>, kTextRows> background{};
  for (int r = 0; r < kTextRows; ++r)
    for (int col = 0; col < kTextColumns; ++col) background[r][col] = console.cellColours[r][col] >> 4;
  for (const Circle& c : console.circles) {
    if (c.x < 0 || c.y < 0) continue;
    const int row = c.y / 16, column = c.x / 8;
    if (row < kTextRows && column < kTextColumns) background[row][column] = c.colour & 15;
  }
  std::vector<std::string> rows;
  for (int r = 0; r < kTextRows; ++r) {
    std::string s;
    int fg = -1, bg = -1;
    for (int col = 0; col < kTextColumns; ++col) {
      const uint8_t code = console.cells[r][col];
      int cellFg = console.cellColours[r][col] & 15;
      const int cellBg = background[r][col];
      if (cellBg != 0 && cellFg == cellBg) cellFg = 0;  // keep the character visible on its mark
      if (cellFg != fg || cellBg != bg) {
        s += "\x1b[0;" + std::to_string(ansiColour(cellFg, false)) + ";" + std::to_string(ansiColour(cellBg, true)) +
             "m";
        fg = cellFg;
        bg = cellBg;
      }
      s += code == 0 ? std::string(" ") : utf8Of(kCp437Unicode[code]);
    }
    rows.push_back(s);
  }
  return rows;
}

std::unique_ptr<ConsoleBackend> makeTerminalBackend() {
  if (!::isatty(0) || !::isatty(1)) return nullptr;
  termios saved{};
  if (::tcgetattr(0, &saved) != 0) return nullptr;
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  gSaved.settings = saved;
  gSaved.raw = raw;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    std::atexit(restoreTerminal);
    // Every signal that ends the program puts the terminal back first.
    addTerminationHook(restoreTerminal);
    installTerminationHandlers();
    struct sigaction resize {};
    resize.sa_handler = onResize;
    resize.sa_flags = SA_RESTART;  // poll() still returns early, which is what redraws
    sigemptyset(&resize.sa_mask);
    ::sigaction(SIGWINCH, &resize, nullptr);
    // An interrupt takes the place of the handler that ends the program: it
    // reads as Ctrl+C, which acts as Esc (leaving asks about unsaved changes).
    struct sigaction interrupt {};
    interrupt.sa_handler = onInterrupt;
    interrupt.sa_flags = SA_RESTART;
    sigemptyset(&interrupt.sa_mask);
    ::sigaction(SIGINT, &interrupt, nullptr);
    // Stopped from outside, the terminal is left as the shell needs it, and
    // taken again (raw, the program's screen drawn whole) when continued.
    struct sigaction stop {};
    stop.sa_handler = onStop;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
      struct sigaction old {};
      // A stop signal the program was started with ignored stays ignored.
      if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) ::sigaction(signal, &stop, nullptr);
    }
    struct sigaction resume {};
    resume.sa_handler = onContinue;
    resume.sa_flags = SA_RESTART;
    sigemptyset(&resume.sa_mask);
    ::sigaction(SIGCONT, &resume, nullptr);
  }

  if (::tcsetattr(0, TCSANOW, &raw) != 0) return nullptr;
  gSaved.active = 1;
  writeAll("\x1b[?1049h");
  return std::make_unique<TerminalBackend>();
}
