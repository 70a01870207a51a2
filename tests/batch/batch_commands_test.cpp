// The argument parser every batch command goes through.
#include <gtest/gtest.h>

#include "batch/batch_commands.h"

namespace {

BatchResult runNothing(const CommandArguments&) { return {}; }

TEST(BatchArguments, OptionsFlagsAndPositionalArguments) {
  const BatchCommand command{"render", "FILE [INDEX] OUT [--rate N] [--all]", "", "", {"--rate"}, {"--all"}, 2, 3,
                             runNothing};
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;  // empty: parsed
  } cases[] = {
      {{"A", "B"}, {"A", "B"}, {}, ""},
      {{"A", "--rate", "700", "B", "C"}, {"A", "B", "C"}, {{"--rate", "700"}}, ""},
      {{"--rate=280", "A", "B"}, {"A", "B"}, {{"--rate", "280"}}, ""},
      {{"A", "--all", "B"}, {"A", "B"}, {{"--all", ""}}, ""},
      {{"A", "--rate", "1", "--rate", "2", "B"}, {"A", "B"}, {{"--rate", "2"}}, ""},  // the last one counts
      {{"A", "--", "--all", "-"}, {"A", "--all", "-"}, {}, ""},                      // names that look like options
      {{"A"}, {}, {}, "Usage: ombrelix-batch render FILE [INDEX] OUT [--rate N] [--all]"},
      {{"A", "B", "C", "D"}, {}, {}, "Usage: ombrelix-batch render FILE [INDEX] OUT [--rate N] [--all]"},
      {{"A", "B", "--rate"}, {}, {}, "--rate needs a value (ombrelix-batch render --help lists its options)"},
      {{"A", "B", "--all=yes"}, {}, {}, "--all takes no value (ombrelix-batch render --help lists its options)"},
      {{"A", "B", "--fast"}, {}, {}, "Unknown option --fast (ombrelix-batch render --help lists its options)"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Result<CommandArguments, BatchError> parsed = parseArguments(command, c.args);
    if (!c.error.empty()) {
      ASSERT_FALSE(parsed.ok());
      EXPECT_EQ(parsed.error().file, "");
      EXPECT_EQ(parsed.error().cause, c.error);
      continue;
    }
    ASSERT_TRUE(parsed.ok()) << parsed.error().cause;
    EXPECT_EQ(parsed.value().positional, c.positional);
    EXPECT_EQ(parsed.value().options, c.options);
  }
}

}  // namespace
