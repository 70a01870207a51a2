// Recovery records planted in a folder to turn the recovery against its user:
// each must leave every file of the folder as it was, in the editor and in
// ombrelix-batch, and say so in one line. Some cases hand files to another
// user (chown) or run the program as one (setpriv, Debian package
// util-linux); they need root, as the tests have in CI.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "fixtures_audiot.h"
#include "platform/save_journal.h"
#include "platform/sha256.h"
#include "support/program_run.h"

namespace {

using Files = std::map<std::string, Bytes>;

constexpr uid_t kVictim = 65534;    // the user who runs the program in the shared folder
constexpr uid_t kAttacker = 65533;  // the user who plants the record there
const std::string kLeftAlone = "a recovery record in . was left alone: it names files this run did not write";
const std::vector<std::string> kAsVictim = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

// The folder's files, without those of the test's own runs and the wave a
// render writes.
Files folderFiles(const ScratchFolder& dir) {
  Files files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name == ".keys" || name == ".screens" || name == ".stderr" || name == ".stdout" || name == "OUT.WAV") continue;
    struct stat st{};
    ::lstat(e.path().c_str(), &st);
    const std::string owner = " (uid " + std::to_string(st.st_uid) + ", mode " + std::to_string(st.st_mode & 07777) + ")";
    if (e.is_symlink())
      files[name] = "<link to " + std::filesystem::read_symlink(e.path()).string() + ">" + owner;
    else if (e.is_regular_file())
      files[name] = dir.read(name) + owner;
    else
      files[name] = "<folder>" + owner;
  }
  return files;
}

FileIdentity identityOf(const ScratchFolder& dir, const std::string& name) {
  struct stat st{};
  EXPECT_EQ(::stat(dir.file(name).c_str(), &st), 0) << name;
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          sha256Hex(dir.read(name))};
}

// The record of the earlier format, with its FNV-1a check, as anyone could
// write it.
Bytes earlierRecord(const Bytes& body) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : body) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
  char check[17];
  std::snprintf(check, sizeof check, "%016llx", static_cast<unsigned long long>(h));
  return body + "check " + check + "\n";
}

// A record that takes NOTES.TXT for a new file of its change and would
// remove it when taken back, and under the other name renames
// .ombrelix-Bb22Bb over VICTIM.TXT, with the true identities of both.
Bytes dangerousRecord(const ScratchFolder& dir) {
  return encodeJournal({FileSetKind::Save,
                        "AUDIOT.CK4",
                        {{"NOTES.TXT", ".ombrelix-Aa11Aa", "", identityOf(dir, "NOTES.TXT")},
                         {"VICTIM.TXT", ".ombrelix-Bb22Bb", "VICTIM.TXT.ombrelix-old", identityOf(dir, ".ombrelix-Bb22Bb")}}});
}

void chownTo(const ScratchFolder& dir, const std::string& name, uid_t user) {
  ASSERT_EQ(::lchown(dir.file(name).c_str(), user, user), 0) << name << " (chown needs root)";
}

struct PlantedCase {
  const char* name;
  std::function<void(const ScratchFolder&)> plant;
  bool asVictim = false;  // the program runs as another user, in a folder all may write into
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class PlantedRecord : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedRecord, LeavesEveryFileAsItWasInTheEditorAndTheBatch) {
  const PlantedCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "handing files to another user needs root";
  ScratchFolder dir;
  const AudiotFiles demo = buildKeen4Demo();
  dir.write("AUDIOT.CK4", demo.data);
  dir.write("AUDIOHED.CK4", demo.header);
  dir.write("AUDIODCT.CK4", demo.dictionary);
  dir.write("NOTES.TXT", "the user's notes\n");
  dir.write("VICTIM.TXT", "the user's report\n");
  dir.write(".ombrelix-Bb22Bb", "planted over the report\n");
  c.plant(dir);
  const Files before = folderFiles(dir);
  ASSERT_TRUE(before.count(".ombrelix-journal") || before.count(".ombrelix-journal-undo"));

  const std::vector<std::string> under = c.asVictim ? kAsVictim : std::vector<std::string>{};
  dir.runUnder = under;
  const RunResult edited = dir.run({"AUDIOT.CK4"}, "x\nEsc\n");
  ASSERT_NE(edited.exitStatus, 127) << "setpriv (Debian package util-linux) is needed here";
  EXPECT_EQ(edited.exitStatus, 0) << edited.stdErr;
  ASSERT_FALSE(edited.screens.empty());
  EXPECT_NE(edited.screens[0].flowing().find(kLeftAlone), std::string::npos) << edited.screens[0].text();
  EXPECT_EQ(folderFiles(dir), before) << "the editor";

  BatchRunOptions options;
  options.runUnder = under;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", "AUDIOT.CK4"}, std::vector<std::string>{"render", "AUDIOT.CK4", "0", "OUT.WAV"}}) {
    const BatchRunResult r = dir.runBatch(args, options);
    EXPECT_EQ(r.exitStatus, 0) << args[0] << r.stdErr;
    EXPECT_NE(r.stdErr.find("ombrelix-batch: " + kLeftAlone + "\n"), std::string::npos) << args[0] << r.stdErr;
    EXPECT_EQ(folderFiles(dir), before) << args[0];
  }
  EXPECT_TRUE(dir.exists("OUT.WAV"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedRecord,
    ::testing::Values(
        // The record of the earlier format: a plain hash anyone can work out.
        PlantedCase{"TheEarlierFormatNamingNotesAsNew",
                    [](const ScratchFolder& dir) {
                      dir.write(".ombrelix-journal-undo",
                                earlierRecord("ombrelix-journal 1\nkind save\nlabel AUDIOT.CK4\n"
                                              "file NOTES.TXT .ombrelix-AAAAAA -\n"));
                    }},
        PlantedCase{"NotesAsNewWithIdentitiesMadeUp",
                    [](const ScratchFolder& dir) {
                      FileIdentity made{1, 2, 17, std::string(64, '0')};
                      dir.write(".ombrelix-journal-undo",
                                encodeJournal({FileSetKind::Save, "AUDIOT.CK4", {{"NOTES.TXT", ".ombrelix-AAAAAA", "", made}}}));
                      ::chmod(dir.file(".ombrelix-journal-undo").c_str(), 0600);
                    }},
        PlantedCase{"ATemporaryFileOfAnotherUserOverTheReport",
                    [](const ScratchFolder& dir) {
                      chownTo(dir, ".ombrelix-Bb22Bb", kAttacker);
                      dir.write(".ombrelix-journal", dangerousRecord(dir));
                      ::chmod(dir.file(".ombrelix-journal").c_str(), 0600);
                    }},
        PlantedCase{"ATemporaryFileThatIsALink",
                    [](const ScratchFolder& dir) {
                      dir.write("SUB/PLANTED.TXT", "planted over the report\n");
                      std::filesystem::remove(dir.file(".ombrelix-Bb22Bb"));
                      std::filesystem::create_symlink(dir.file("SUB/PLANTED.TXT"), dir.file(".ombrelix-Bb22Bb"));
                      dir.write(".ombrelix-journal", dangerousRecord(dir));
                      ::chmod(dir.file(".ombrelix-journal").c_str(), 0600);
                    }},
        PlantedCase{"ARecordThatIsALink",
                    [](const ScratchFolder& dir) {
                      dir.write("SUB/record", dangerousRecord(dir));
                      ::chmod(dir.file("SUB/record").c_str(), 0600);
                      std::filesystem::create_symlink(dir.file("SUB/record"), dir.file(".ombrelix-journal-undo"));
                    }},
        PlantedCase{"ARecordOfAnotherUser",
                    [](const ScratchFolder& dir) {
                      dir.write(".ombrelix-journal-undo", dangerousRecord(dir));
                      ::chmod(dir.file(".ombrelix-journal-undo").c_str(), 0600);
                      chownTo(dir, ".ombrelix-journal-undo", kAttacker);
                    }},
        PlantedCase{"ARecordItsGroupMayWrite",
                    [](const ScratchFolder& dir) {
                      dir.write(".ombrelix-journal", dangerousRecord(dir));
                      ::chmod(dir.file(".ombrelix-journal").c_str(), 0660);
                    }},
        // /tmp: one user's record against another user's files, the
        // program run by the victim.
        PlantedCase{"AnotherUsersRecordInASharedFolder",
                    [](const ScratchFolder& dir) {
                      ::chmod(dir.path().c_str(), 01777);
                      dir.write("report.txt", "the victim's report\n");
                      for (const char* name : {"NOTES.TXT", "VICTIM.TXT", "report.txt"}) chownTo(dir, name, kVictim);
                      chownTo(dir, ".ombrelix-Bb22Bb", kAttacker);
                      dir.write(".ombrelix-journal", dangerousRecord(dir));
                      ::chmod(dir.file(".ombrelix-journal").c_str(), 0644);
                      chownTo(dir, ".ombrelix-journal", kAttacker);
                    },
                    true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
