// The error screen called inside the test: it ends the command by
// CommandFailed, which the editor's loops (or, before anything is loaded,
// main) catch, so the screen it leaves can be read here.
#include "app/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "console/fed_console.h"
#include "platform/program_exit.h"

namespace {

const std::string kStars(40, '*');

TEST(ErrorScreen, FailsTheCommandAfterOneKey) {
  const struct {
    const char* what;
    ErrorCode code;
    int64_t number;
    std::vector<std::string> message;  // rows 4 on
  } cases[] = {
      {"plain message", ErrorCode::FileNotFound, 0, {"File not found!"}},
      {"message of two lines", ErrorCode::UnknownEpisode, 0,
       {"Unable to identify episode sounds belong to! Possibly this is", "due to a renamed sound file?"}},
      {"the list word", ErrorCode::SoundFileTooLong, 65535,
       {"Sound file exceeded maximum allowable file length of 65535",
        "Please use smaller\\shorter\\less sounds when importing!"}},
      {"a size and the size modulo 4", ErrorCode::NotImfLength, 1001,
       {"File length error, file does not appear to be an IMF file! Size: 1001 1"}},
      {"the name in the message", ErrorCode::NoExtension, 0, {"No extension for file name: C:\\GAME\\AUDIOT.CK4"}},
      {"a code outside the table", static_cast<ErrorCode>(28), 0, {""}},
      {"a message longer than a row breaks between words", ErrorCode::NotOurWave, 0,
       {"Wave file is not a Ombrelix produced file and cannot currently be imported.", "Sorry."}},
  };
  for (const auto& c : cases) {
    Console console;
    fed::feed(console, {"x"});
    bool failed = false;
    try {
      reportError(console, "C:\\GAME\\AUDIOT.CK4", c.code, c.number);
    } catch (const CommandFailed&) {
      failed = true;
    }
    EXPECT_TRUE(failed) << c.what;
    EXPECT_EQ(static_cast<fed::FedBackend&>(*console.backend).keysLeft(), 0u) << c.what;
    const std::vector<std::string> rows = screenRows(console);
    EXPECT_EQ(rows[0], kStars) << c.what;
    EXPECT_EQ(rows[1], "ERROR WITH FILE C:\\GAME\\AUDIOT.CK4") << c.what;
    EXPECT_EQ(rows[2], kStars) << c.what;
    EXPECT_EQ(rows[3], "") << c.what;
    for (size_t i = 0; i < c.message.size(); ++i) EXPECT_EQ(rows[4 + i], c.message[i]) << c.what;
  }
}

TEST(ErrorScreen, CommandsEndedByAMistakeReportFalse) {
  // A fault the program did not expect is shown like a mistake; a mistake
  // has shown its own message already.
  Console console;
  fed::feed(console, {"x"});
  EXPECT_FALSE(runGuarded(console, "F.CK1", [] { throw std::out_of_range("index 400"); }));
  const std::vector<std::string> rows = screenRows(console);
  EXPECT_EQ(rows[1], "ERROR WITH FILE F.CK1");
  EXPECT_EQ(rows[4], "The command stopped on an unexpected fault (index 400) and was undone.");
  EXPECT_EQ(static_cast<fed::FedBackend&>(*console.backend).keysLeft(), 0u);

  fed::feed(console, {});
  EXPECT_FALSE(runGuarded(console, "F.CK1", [] { throw CommandFailed{}; }));
  EXPECT_EQ(screenRows(console)[1], "");
  int ran = 0;
  EXPECT_TRUE(runGuarded(console, "F.CK1", [&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  // The end of the program passes through.
  EXPECT_THROW(runGuarded(console, "F.CK1", [] { exitProgram(); }), ProgramExit);
}

}  // namespace
