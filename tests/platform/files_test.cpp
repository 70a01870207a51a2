// Writing several files as one change when a rename fails half way.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_set.h"
#include "platform/files.h"
#include "support/program_run.h"

namespace {

struct RollbackCase {
  const char* name;
  bool secondNameBlocked;  // the old file cannot get its second name (no hard links there)
  Bytes first;             // what the first file holds afterwards
  bool incomplete;
};

void PrintTo(const RollbackCase& c, std::ostream* os) { *os << c.name; }

class FileSetRollback : public ::testing::TestWithParam<RollbackCase> {};

TEST_P(FileSetRollback, NeverLeavesTheUserWithoutTheFile) {
  const RollbackCase& c = GetParam();
  ScratchFolder dir;
  dir.write("AUDIOT.CK4", "old");
  if (c.secondNameBlocked) std::filesystem::create_directory(dir.file("AUDIOT.CK4.ombrelix-old"));
  setFileFaults(-1, 3);  // the third rename: the third file
  const Result<void, FileSetFailure> written = writeFilesAtomic(
      {{dir.file("AUDIOT.CK4"), "new"}, {dir.file("PATCH.TXT"), "patch"}, {dir.file("AUDIOHED.CK4"), "head"}});
  setFileFaults(-1, -1);
  ASSERT_FALSE(written.ok());
  const FileSetFailure& failure = written.error();
  EXPECT_EQ(failure.index, 2u);
  EXPECT_TRUE(failure.renaming);
  EXPECT_EQ(failure.incomplete, c.incomplete);
  ASSERT_TRUE(dir.exists("AUDIOT.CK4"));
  EXPECT_EQ(dir.read("AUDIOT.CK4"), c.first);
  EXPECT_FALSE(dir.exists("PATCH.TXT"));  // new in this change: taken away again
  EXPECT_FALSE(dir.exists("AUDIOHED.CK4"));
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".ombrelix-", 0), 0u) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Cases, FileSetRollback,
                         ::testing::Values(RollbackCase{"PutBack", false, "old", false},
                                           RollbackCase{"NoSecondName", true, "new", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
