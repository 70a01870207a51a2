// Reading only regular files, and writing several files as one change when a
// rename fails half way.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/file_set.h"
#include "platform/files.h"
#include "support/program_run.h"

namespace {

struct RollbackCase {
  const char* name;
  bool secondNameBlocked;  // something else holds the old file's second name
  size_t index;            // the file the failure names
  bool renaming;
  Bytes first;  // what the first file holds afterwards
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
  EXPECT_EQ(failure.index, c.index);
  EXPECT_EQ(failure.renaming, c.renaming);
  EXPECT_EQ(failure.incomplete, c.incomplete);
  ASSERT_TRUE(dir.exists("AUDIOT.CK4"));
  EXPECT_EQ(dir.read("AUDIOT.CK4"), c.first);
  EXPECT_FALSE(dir.exists("PATCH.TXT"));  // new in this change: taken away again
  EXPECT_FALSE(dir.exists("AUDIOHED.CK4"));
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".ombrelix-", 0), 0u) << e.path();
  EXPECT_EQ(std::filesystem::is_directory(dir.file("AUDIOT.CK4.ombrelix-old")), c.secondNameBlocked);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileSetRollback,
                         ::testing::Values(RollbackCase{"PutBack", false, 2, true, "old", false},
                                           // Without a way back nothing is replaced, and the
                                           // stranger under the second name stays.
                                           RollbackCase{"NoSecondName", true, 0, false, "old", false}),
                         [](const auto& info) { return info.param.name; });

struct ReadCase {
  const char* name;
  FileKind kind;
  int64_t size;
  bool reads;  // else refused as no regular file
};

TEST(ReadRegularFile, ReadsFilesAndRefusesEverythingElseWithoutWaiting) {
  ScratchFolder dir;
  dir.write("DATA.BIN", Bytes("\0ab\xFF", 4));
  dir.write("EMPTY.BIN", "");
  ASSERT_EQ(::mkfifo(dir.file("PIPE.BIN").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.file("FOLDER.BIN"));
  std::filesystem::create_symlink("/dev/zero", dir.file("ZERO.BIN"));
  std::filesystem::create_symlink("DATA.BIN", dir.file("LINK.BIN"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = dir.file("SOCK.BIN");
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  sockPath.copy(addr.sun_path, sockPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const ReadCase cases[] = {
      {"DATA.BIN", FileKind::Regular, 4, true},
      {"data.bin", FileKind::Regular, 4, true},  // found in another case
      {"LINK.BIN", FileKind::Regular, 4, true},
      {"EMPTY.BIN", FileKind::Regular, 0, true},
      {"PIPE.BIN", FileKind::Fifo, 0, false},
      {"FOLDER.BIN", FileKind::Folder, 0, false},
      {"ZERO.BIN", FileKind::CharacterDevice, 0, false},
      {"SOCK.BIN", FileKind::Socket, 0, false},
  };
  for (const ReadCase& c : cases) {
    const std::string path = dir.path() + "\\" + c.name;
    const FileStatus status = fileStatus(path);
    EXPECT_EQ(status.kind, c.kind) << c.name;
    if (c.kind == FileKind::Regular) {
      EXPECT_EQ(status.size, c.size) << c.name;
    }
    const Result<Bytes, FileError> read = readRegularFile(path);
    ASSERT_EQ(read.ok(), c.reads) << c.name;
    if (c.reads) {
      EXPECT_EQ(read.value(), dir.read("DATA.BIN").substr(0, static_cast<size_t>(c.size))) << c.name;
    } else {
      EXPECT_EQ(read.error().problem, FileProblem::NotRegular) << c.name;
      EXPECT_EQ(read.error().kind, c.kind) << c.name;
      EXPECT_EQ(fileErrorText(read.error()), "it is " + fileKindWords(c.kind) + ", not a regular file") << c.name;
    }
  }
  ::close(sock);
  const Result<Bytes, FileError> missing = readRegularFile(dir.file("GONE.BIN"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().errorNumber, ENOENT);
  EXPECT_EQ(fileStatus(dir.file("GONE.BIN")).kind, FileKind::Missing);
  EXPECT_EQ(fileErrorText(systemError(ENOSPC)), "No space left on device");
  EXPECT_EQ(fileErrorText(systemError(EFBIG)), "File too large");
}

TEST(WriteFileAtomic, RefusesTargetsThatAreNoRegularFile) {
  ScratchFolder dir;
  ASSERT_EQ(::mkfifo(dir.file("PIPE.BIN").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.file("FOLDER.BIN"));
  for (const auto& [name, kind] : {std::pair{"PIPE.BIN", FileKind::Fifo}, std::pair{"FOLDER.BIN", FileKind::Folder}}) {
    const Result<void, FileError> written = writeFileAtomic(dir.file(name), "new");
    ASSERT_FALSE(written.ok()) << name;
    EXPECT_EQ(written.error().problem, FileProblem::NotRegular) << name;
    EXPECT_EQ(written.error().kind, kind) << name;
    EXPECT_EQ(fileStatus(dir.file(name)).kind, kind) << name;
  }
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u);
}

TEST(HostPath, TheFolderCacheFindsWhatTheFolderHolds) {
  ScratchFolder dir;
  dir.write("Sub/Sound.Wav", "x");
  dir.write("Sub/sound.WAV", "y");  // two spellings: the exact one wins
  dir.write("Sub/Other.Bin", "z");
  FolderCache cache;
  const std::string names[] = {"Sub\\Sound.Wav", "SUB\\sound.WAV", "sub\\OTHER.BIN", "SUB\\NEW.TXT", "sub\\x\\y"};
  for (const std::string& name : names)
    EXPECT_EQ(hostPath(dir.path() + "\\" + name, cache), hostPath(dir.path() + "\\" + name)) << name;
  // A name the operation makes is found again in any case.
  const std::string folder = hostFolderOf(hostPath(dir.path() + "\\SUB\\NEW.TXT", cache));
  cache.noteCreated(folder, "NEW.TXT");
  EXPECT_EQ(hostPath(dir.path() + "\\sub\\new.txt", cache), folder + "/NEW.TXT");
}

}  // namespace
