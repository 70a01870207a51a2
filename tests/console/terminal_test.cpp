// The terminal backend: keys decoded from what terminals send, the ANSI rows
// of the screen model, and a real run of the editor on a pseudo-terminal that
// must leave the terminal as it found it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "console/terminal_codes.h"
#include "exchange/cosmo_format.h"
#include "fixtures.h"
#include "fed_console.h"
#include "support/program_run.h"

namespace {

using fed::extendedKey;

struct DecodeCase {
  std::string bytes;
  std::string key;
};

TEST(TerminalKeys, SequencesGiveTheKeysOfTheWindow) {
  const std::vector<DecodeCase> cases = {
      {"a", "a"},
      {"Q", "Q"},
      {"\r", "\r"},
      {"\t", "\t"},
      {"\x03", "\x03"},  // Ctrl+C is a key, not an interrupt
      {"\x7f", "\b"},
      {"\b", "\b"},
      {"\x1b[A", extendedKey(72)},
      {"\x1b[B", extendedKey(80)},
      {"\x1b[C", extendedKey(77)},
      {"\x1b[D", extendedKey(75)},
      {"\x1bOA", extendedKey(72)},
      {"\x1bOD", extendedKey(75)},
      {"\x1b[1;5A", extendedKey(72)},  // with a modifier
      {"\x1b[H", extendedKey(71)},
      {"\x1b[F", extendedKey(79)},
      {"\x1bOH", extendedKey(71)},
      {"\x1bOF", extendedKey(79)},
      {"\x1b[1~", extendedKey(71)},
      {"\x1b[7~", extendedKey(71)},
      {"\x1b[4~", extendedKey(79)},
      {"\x1b[8~", extendedKey(79)},
      {"\x1b[2~", extendedKey(82)},
      {"\x1b[3~", extendedKey(83)},
      {"\x1b[3;2~", extendedKey(83)},
      {"\x1b[5~", extendedKey(73)},
      {"\x1b[6~", extendedKey(81)},
      {"\x1bOP", extendedKey(59)},
      {"\x1bOS", extendedKey(62)},
      {"\x1b[11~", extendedKey(59)},
      {"\x1b[15~", extendedKey(63)},
      {"\x1b[17~", extendedKey(64)},
      {"\x1b[18~", extendedKey(65)},
      {"\x1b[19~", extendedKey(66)},
      {"\x1b[20~", extendedKey(67)},
      {"\x1b[21~", extendedKey(68)},
      {"\x1b[[A", extendedKey(59)},  // the Linux console's F1
      {"\x1b[[E", extendedKey(63)},
      {"\x1bx", extendedKey(45)},  // Alt+X
      {"\xC3\xA9", "\x82"},          // é in code page 437
      {"\xE2\x94\x80", "\xC4"},
      {"\x1b[99~", ""},        // unknown: taken and ignored
      {"\xE2\x82\xAC", ""},    // € has no code page 437 character
      {"\xFF", ""},
  };
  for (const DecodeCase& c : cases) {
    const TerminalKey k = decodeTerminalKey(c.bytes + "z", false);
    EXPECT_EQ(k.used, c.bytes.size()) << testing::PrintToString(c.bytes);
    EXPECT_EQ(k.key, c.key) << testing::PrintToString(c.bytes);
  }
}

TEST(TerminalKeys, UnfinishedSequencesWaitUnlessNothingMoreComes) {
  const std::vector<DecodeCase> cases = {
      // bytes so far, key once no more bytes come
      {"\x1b", "\x1b"}, {"\x1b[", ""}, {"\x1b[1", ""}, {"\x1b[1;5", ""}, {"\x1bO", "\x1b"},
      {"\x1b[[", ""},   {"\xC3", ""},  {"\xE2\x94", ""},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(decodeTerminalKey(c.bytes, false).used, 0u) << testing::PrintToString(c.bytes);
    const TerminalKey k = decodeTerminalKey(c.bytes, true);
    EXPECT_GE(k.used, 1u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(k.key, c.key) << testing::PrintToString(c.bytes);
  }
  // Esc followed by a key that is no Alt combination is Esc, then that key.
  EXPECT_EQ(decodeTerminalKey("\x1b\r", false).used, 1u);
  EXPECT_EQ(decodeTerminalKey("\x1b\x1b[A", false).key, "\x1b");
}

// The text of a row without its escape sequences.
std::string visible(const std::string& row) {
  std::string s;
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '\x1b') {
      while (i < row.size() && row[i] != 'm') ++i;
      continue;
    }
    s += row[i];
  }
  return s;
}

TEST(TerminalRows, BytesOfAFileReachTheTerminalAsGlyphsOnly) {
  // Every control byte and 127, as a name from a file may hold them.
  std::string bytes;
  for (int b = 1; b < 32; ++b) bytes.push_back(static_cast<char>(b));
  bytes.push_back('\x7F');
  Console console;
  clearScreen(console);
  printText(console, "\n");
  printGlyphs(console, bytes);
  EXPECT_EQ(console.cursorRow, 1);
  EXPECT_EQ(console.cursorColumn, 32);
  const auto rows = terminalRows(console);
  const std::string shown = visible(rows[1]);
  for (const char c : shown) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << int(c);
  EXPECT_EQ(shown.rfind("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂", 0), 0u) << shown;
  EXPECT_EQ(visible(rows[0]), std::string(80, ' '));
  EXPECT_EQ(visible(rows[2]), std::string(80, ' '));
}

TEST(TerminalRows, TextColoursAndCirclesAsCells) {
  Console console;
  clearScreen(console);
  console.textColour = 14;
  printText(console, "A\xC4");
  console.textColour = 7;
  printText(console, "\n\n" + std::string(12, ' ') + "x");
  drawCircle(console, 100, 40, 2, 12);  // cell 12 of row 2, under the x
  drawCircle(console, 8 * 79 + 7, 16 * 29 + 15, 2, 9);
  drawCircle(console, -5, 3, 2, 10);  // off the grid: no cell
  drawCircle(console, 640, 3, 2, 10);
  console.cells[1][0] = 0;
  const auto rows = terminalRows(console);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(visible(rows[0]), "A─" + std::string(78, ' '));
  EXPECT_EQ(rows[0].rfind("\x1b[0;93;40mA─\x1b[0;37;40m ", 0), 0u) << testing::PrintToString(rows[0]);
  EXPECT_EQ(visible(rows[1]), std::string(80, ' '));
  EXPECT_NE(rows[2].find("\x1b[0;37;101mx\x1b[0;37;40m"), std::string::npos) << testing::PrintToString(rows[2]);
  const std::string lastCell = "\x1b[0;37;104m ";  // the bottom right cell, nothing after it
  EXPECT_EQ(rows[29].substr(rows[29].size() - lastCell.size()), lastCell) << testing::PrintToString(rows[29]);
  EXPECT_EQ(rows[29].find("104m", rows[29].find("104m") + 1), std::string::npos);

  // A character in the circle's own colour is drawn in black so it stays readable.
  clearScreen(console);
  console.textColour = 12;
  printText(console, "y");
  drawCircle(console, 3, 3, 1, 12);
  EXPECT_EQ(terminalRows(console)[0].rfind("\x1b[0;30;101my", 0), 0u);

  // Cells in inverse colours: black on light grey, the characters kept.
  clearScreen(console);
  console.textColour = 7;
  printText(console, "abcd");
  paintCells(console, 0, 1, 2, kInverseColours);
  EXPECT_EQ(terminalRows(console)[0].rfind("\x1b[0;37;40ma\x1b[0;30;47mbc\x1b[0;37;40md", 0), 0u)
      << testing::PrintToString(terminalRows(console)[0]);
  EXPECT_EQ(screenRows(console)[0], "abcd");
}

// The settings every new pseudo-terminal starts with, which the program
// finds on the one TerminalRun gives it.
bool freshTerminalSettings(termios& settings) {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  const bool read = ::tcgetattr(master, &settings) == 0;
  ::close(master);
  ::close(slave);
  return read;
}

// The editor on a pseudo-terminal, as a person at a terminal would run it.
class TerminalRun {
 public:
  // As a job (`asJob`), the program runs as a shell runs a command: in a
  // process group of its own, in the foreground of the terminal, below a
  // parent in the terminal's session (which waits for it and ends with its
  // exit status). Only such a process group stops on SIGTSTP; the program's
  // own process group below the test would be orphaned, and the system
  // ignores stop signals sent to those.
  explicit TerminalRun(const ScratchFolder& dir, const std::string& target = "", int columns = 80, int rows = 30,
                       bool asJob = false) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    int jobPipe[2] = {-1, -1};
    if (asJob && ::pipe(jobPipe) != 0) return;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0 && asJob) {
      ::close(jobPipe[0]);
      const pid_t job = ::fork();
      if (job > 0) {
        ssize_t ignored = ::write(jobPipe[1], &job, sizeof job);
        (void)ignored;
        int status = 0;
        while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
        }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
      }
      if (job < 0) ::_exit(124);
      ::close(jobPipe[1]);
      // Into the foreground first, as the shell puts it there.
      ::setpgid(0, 0);
      ::signal(SIGTTOU, SIG_IGN);
      ::tcsetpgrp(0, ::getpid());
      ::signal(SIGTTOU, SIG_DFL);
    }
    if (asJob && pid_ > 0) {
      ::close(jobPipe[1]);
      if (::read(jobPipe[0], &jobPid_, sizeof jobPid_) != static_cast<ssize_t>(sizeof jobPid_)) jobPid_ = -1;
      ::close(jobPipe[0]);
    }
    if (pid_ == 0) {
      if (::chdir(dir.path().c_str()) != 0) ::_exit(120);
      ::setenv("OMBRELIX_CONSOLE", "terminal", 1);
      ::unsetenv("OMBRELIX_KEYS");
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
      if (target.empty())
        ::execl(OMBRELIX_BINARY, OMBRELIX_BINARY, static_cast<char*>(nullptr));
      else
        ::execl(OMBRELIX_BINARY, OMBRELIX_BINARY, target.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // Gives the terminal a new size; the program is told by SIGWINCH.
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
  }
  // Whether the process has ended (it is reaped then).
  bool ended() {
    int status = 0;
    if (!reaped_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      endStatus_ = status;
    }
    return reaped_;
  }
  int endStatus() const { return endStatus_; }
  ~TerminalRun() {
    if (jobPid_ > 0 && !reaped_) ::kill(jobPid_, SIGKILL);
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The program's own process when it runs as a job.
  pid_t jobPid() const { return jobPid_; }
  int master() const { return master_; }
  const std::string& output() const { return output_; }

  // Reads the terminal's output until it holds the text at or after `from`; false after 20 s.
  bool waitFor(const std::string& text, size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || !readSome(100)) return false;
    }
    return true;
  }
  void type(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // The wait status once the process has ended; -1 after 20 s.
  int wait() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (reaped_ || ::waitpid(pid_, &status, WNOHANG) == pid_) {
        if (reaped_) status = endStatus_;
        reaped_ = true;
        while (readSome(0)) {
        }
        return status;
      }
      readSome(50);
    }
    return -1;
  }

 private:
  bool readSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) < 0) return false;
    if (!(p.revents & POLLIN)) return !(p.revents & (POLLHUP | POLLERR)) && timeoutMs > 0;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  pid_t jobPid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  int endStatus_ = -1;
  std::string output_;
};

struct WayOut {
  const char* name;
  bool bySignal;  // else by typing the answer to the usage screen
  int signal;
  bool survives = false;  // the signal is ignored; the answer is typed afterwards
  bool actsAsEsc = false;  // an interrupt is Ctrl+C: Esc answers the prompt, the run ends as usual
};

void PrintTo(const WayOut& c, std::ostream* os) { *os << c.name; }

class TerminalWayOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalWayOut, RestoresTheTerminal) {
  const WayOut& c = GetParam();
  ScratchFolder dir;
  TerminalRun run(dir);
  if (!run.started()) GTEST_SKIP() << "no pseudo-terminal here";
  // Read from a pseudo-terminal of its own: the program may have made its
  // terminal raw before this line runs.
  termios before{};
  ASSERT_TRUE(freshTerminalSettings(before));
  ASSERT_TRUE(run.waitFor("Open with Ombrelix")) << testing::PrintToString(run.output());
  // The usage screen waits for a line: the terminal is raw, without echo.
  termios during{};
  ASSERT_EQ(::tcgetattr(run.master(), &during), 0);
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_NE(run.output().find("\x1b[?1049h"), std::string::npos);

  int status = -1;
  if (c.bySignal) {
    const size_t shown = run.output().size();
    run.type("o");
    ASSERT_TRUE(run.waitFor("\x1b[?25h", shown));  // drawn again: waiting for the next key
    ::kill(run.pid(), c.signal);
  }
  if (c.actsAsEsc) {
    status = run.wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  } else if (c.bySignal && !c.survives) {
    status = run.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
  } else {
    if (c.survives) {
      ::usleep(200000);
      ASSERT_EQ(::waitpid(run.pid(), &status, WNOHANG), 0) << "ended by " << c.name;
      termios still{};
      ASSERT_EQ(::tcgetattr(run.master(), &still), 0);
      EXPECT_FALSE(still.c_lflag & (ICANON | ECHO | ISIG));
    }
    run.type("ok\r");
    status = run.wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(run.master(), &after), 0);
  // Everything `stty -g` prints.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  for (size_t i = 0; i < NCCS; ++i) EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << i;
  const size_t leave = run.output().rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_GT(leave, run.output().rfind("\x1b[?1049h"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalWayOut,
                         ::testing::Values(WayOut{"NormalExit", false, 0}, WayOut{"Terminated", true, SIGTERM},
                                           WayOut{"HungUp", true, SIGHUP},
                                           WayOut{"Interrupted", true, SIGINT, false, true},
                                           WayOut{"Quit", true, SIGQUIT}, WayOut{"User1", true, SIGUSR1},
                                           WayOut{"User2", true, SIGUSR2}, WayOut{"Alarm", true, SIGALRM},
                                           WayOut{"VirtualAlarm", true, SIGVTALRM},
                                           WayOut{"ProcessorTime", true, SIGXCPU}, WayOut{"Profiling", true, SIGPROF},
                                           WayOut{"BadSystemCall", true, SIGSYS}, WayOut{"Trap", true, SIGTRAP},
                                           WayOut{"RealTime", true, SIGRTMIN + 3},
                                           WayOut{"FileSizeIgnored", true, SIGXFSZ, true}),
                         [](const auto& info) { return info.param.name; });

TEST(TerminalRun, TooSmallATerminalAsksForEightyByThirty) {
  ScratchFolder dir;
  TerminalRun run(dir, "", 60, 20);
  if (!run.started()) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_TRUE(run.waitFor("Please make the terminal at least 80x30 (it is 60x20)."))
      << testing::PrintToString(run.output());
  // Centred: row 11 of 20, column (60 - 53) / 2 + 1.
  EXPECT_NE(run.output().find("\x1b[11;4HPlease make"), std::string::npos) << testing::PrintToString(run.output());
  EXPECT_EQ(run.output().find("Open with Ombrelix"), std::string::npos);
  // Keys typed while the screen cannot be seen do nothing.
  run.type("ok\r");
  ::usleep(300 * 1000);
  EXPECT_FALSE(run.ended());
  const size_t small = run.output().size();
  run.resize(80, 30);
  ASSERT_TRUE(run.waitFor("Open with Ombrelix", small)) << testing::PrintToString(run.output().substr(small));
  run.type("ok\r");
  const int status = run.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalRun, InterruptAndCtrlCActAsEsc) {
  for (const bool bySignal : {true, false}) {
    const char* what = bySignal ? "SIGINT" : "Ctrl+C";
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
    TerminalRun run(dir, "SOUNDS.CK1");
    if (!run.started()) GTEST_SKIP() << "no pseudo-terminal here";
    ASSERT_TRUE(run.waitFor("Total sounds: 12")) << what << testing::PrintToString(run.output());
    // Insert and Enter add a sound: leaving now asks.
    size_t shown = run.output().size();
    run.type("\x1b[2~");
    ASSERT_TRUE(run.waitFor("Press enter to continue", shown)) << what;
    shown = run.output().size();
    run.type("\r");
    ASSERT_TRUE(run.waitFor("Total sounds: 13", shown)) << what;
    shown = run.output().size();
    if (bySignal)
      ::kill(run.pid(), SIGINT);
    else
      run.type("\x03");
    ASSERT_TRUE(run.waitFor("Leave without saving? (y/n)", shown))
        << what << testing::PrintToString(run.output().substr(shown));
    run.type("y\r");
    const int status = run.wait();
    ASSERT_TRUE(WIFEXITED(status)) << what << " " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << what;
  }
}

TEST(TerminalRun, CtrlZAndCtrlYUndoAndRedo) {
  // The terminal sends them as the control characters 26 and 25, which must
  // neither suspend the program nor be lost.
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
  TerminalRun run(dir, "SOUNDS.CK1");
  if (!run.started()) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_TRUE(run.waitFor("Total sounds: 12")) << testing::PrintToString(run.output());
  size_t shown = run.output().size();
  run.type("\x1b[2~");
  ASSERT_TRUE(run.waitFor("Press enter to continue", shown));
  shown = run.output().size();
  run.type("\r");
  ASSERT_TRUE(run.waitFor("Total sounds: 13", shown));
  for (const auto& [key, shows] : {std::pair<const char*, const char*>{"\x1a", "Undid: new sound as entry 12"},
                                   {"\x19", "Redid: new sound as entry 12"},
                                   {"\x1a", "Undid: new sound as entry 12"}}) {
    shown = run.output().size();
    run.type(key);
    ASSERT_TRUE(run.waitFor(shows, shown)) << testing::PrintToString(run.output().substr(shown));
  }
  // Back at the file as opened: Esc leaves without a question.
  run.type("\x1b");
  const int status = run.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The state letter of a process in /proc ('T' while stopped).
char processState(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return '?';
  char buf[512] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  const char* close = std::strrchr(buf, ')');
  return close && close + 2 < buf + n ? close[2] : '?';
}

// Waits up to 10 s for the process to reach the state.
bool reachesState(pid_t pid, char state) {
  for (int i = 0; i < 1000; ++i) {
    if (processState(pid) == state) return true;
    ::usleep(10000);
  }
  return false;
}

// Stopped from outside (kill -TSTP, -TTIN, -TTOU), the program gives the
// terminal back as it found it (out of raw mode and the alternate screen)
// while it is stopped; continued, it takes it again and draws its screen
// whole, and keys work as before.
TEST(TerminalRun, StoppedFromOutsideGivesTheTerminalBackAndContinuedTakesItAgain) {
  for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
    TerminalRun run(dir, "SOUNDS.CK1", 80, 30, true);
    if (!run.started() || run.jobPid() <= 0) GTEST_SKIP() << "no pseudo-terminal here";
    termios before{};
    ASSERT_TRUE(freshTerminalSettings(before));
    ASSERT_TRUE(run.waitFor("Total sounds: 12")) << testing::PrintToString(run.output());
    ASSERT_TRUE(run.waitFor("\x1b[?25h", run.output().rfind("Total sounds: 12")));
    termios raw{};
    ASSERT_EQ(::tcgetattr(run.master(), &raw), 0);
    ASSERT_FALSE(raw.c_lflag & (ICANON | ECHO));

    size_t shown = run.output().size();
    ASSERT_EQ(::kill(run.jobPid(), signal), 0);
    ASSERT_TRUE(reachesState(run.jobPid(), 'T')) << processState(run.jobPid());
    ASSERT_TRUE(run.waitFor("\x1b[?1049l", shown)) << testing::PrintToString(run.output().substr(shown));
    termios stopped{};
    ASSERT_EQ(::tcgetattr(run.master(), &stopped), 0);
    // What `stty` would show: the settings the program found, icanon and echo among them.
    EXPECT_TRUE(stopped.c_lflag & ICANON);
    EXPECT_TRUE(stopped.c_lflag & ECHO);
    EXPECT_EQ(stopped.c_lflag, before.c_lflag);
    EXPECT_EQ(stopped.c_iflag, before.c_iflag);

    shown = run.output().size();
    ASSERT_EQ(::kill(run.jobPid(), SIGCONT), 0);
    ASSERT_TRUE(run.waitFor("\x1b[?1049h", shown)) << testing::PrintToString(run.output().substr(shown));
    const size_t entered = run.output().find("\x1b[?1049h", shown);
    ASSERT_TRUE(run.waitFor("Total sounds: 12", entered)) << testing::PrintToString(run.output().substr(shown));
    // The screen is cleared and drawn from its first row.
    EXPECT_NE(run.output().find("\x1b[2J", entered), std::string::npos);
    EXPECT_NE(run.output().find("\x1b[1;1H", entered), std::string::npos);
    termios again{};
    ASSERT_EQ(::tcgetattr(run.master(), &again), 0);
    EXPECT_FALSE(again.c_lflag & (ICANON | ECHO));
    // Keys are read raw again: an arrow moves the selection instead of echoing.
    shown = run.output().size();
    run.type("\x1b[B");
    ASSERT_TRUE(run.waitFor("\x1b[?25h", shown));
    EXPECT_EQ(run.output().find("^[[B", shown), std::string::npos);
    run.type("\x1b");
    const int status = run.wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    termios after{};
    ASSERT_EQ(::tcgetattr(run.master(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
  }
}

TEST(TerminalRun, TheLogOfARunThatEndsByItselfStaysAfterExit) {
  ScratchFolder dir;
  dir.write("COSMO1.VOL", buildCosmoArchive({{"A.MNI", "abc"}}));
  TerminalRun run(dir, "COSMO1.VOL");
  if (!run.started()) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_TRUE(run.waitFor("Press any key."));
  run.type("x");
  const int status = run.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const size_t leave = run.output().rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  const std::string after = run.output().substr(leave);
  const std::string log =
      "Extracting files from COSMO1.VOL...\r\n\r\ndone.\r\nExtracting A.MNI...done.\r\n"
      "Extracted 1 of 1 member into this folder, with the list COSMO1.VOL.TXT.\r\nPress any key.\r\n";
  EXPECT_NE(after.find(log), std::string::npos)
      << testing::PrintToString(after);
}

}  // namespace
