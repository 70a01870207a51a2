#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "exchange/cosmo_format.h"
#include "support/program_run.h"
#include "exchange/cosmo_entry.h"

namespace {

const std::string kStars(40, '*');


// Every file name below the folder, relative to it, sorted.
std::vector<std::string> filesBelow(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::recursive_directory_iterator(folder))
    if (f.is_regular_file()) names.push_back(std::filesystem::relative(f.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// An archive as the game ships it: a directory of 200 slots (4000 bytes)
// with a member of size 0, a 12-character name whose offset field follows it
// without a 0 byte, and members laid end to end behind the directory.
Bytes gameArchive() {
  const Bytes dir = rawEntry("A.MNI", 4000, 3) + rawEntry("EMPTY.MNI", 4003, 0) + rawEntry("TWELVECHARSX", 4003, 4) +
                    rawEntry("SHORT.MNI", 4007, 2);
  return fullDirectory(dir) + "abc" + Bytes(4, '\0') + "de";
}

TEST(CosmoExtract, WritesMembersListAndScreen) {
  ScratchFolder dir;
  dir.write("SUB/COSMO1.VOL", gameArchive());
  dir.write("SUB/A.MNI", "old contents");
  const RunResult r = dir.run({"sub\\cosmo1.vol"}, "x\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  // The log waits for one key before the program ends.
  ASSERT_EQ(r.screens.size(), 1u);
  EXPECT_EQ(r.screens[0].text(), r.exitScreen.text());
  const std::vector<std::string> rows = {
      "Extracting files from SUB\\COSMO1.VOL...",
      "",
      "done.",
      "Extracting A.MNI...done.",
      "Extracting EMPTY.MNI...done.",
      // The name field holds no zero byte: the name ends with its 12 characters.
      "Extracting TWELVECHARSX...done.",
      "Extracting SHORT.MNI...done.",
      // Empty members give no file.
      "Extracted 3 of 4 members into SUB\\, with the list COSMO1.VOL.TXT.",
      "Press any key.",
      "",
  };
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(r.exitScreen.row(i), rows[i]) << "row " << i;

  EXPECT_EQ(dir.read("SUB/A.MNI"), "abc");
  EXPECT_EQ(dir.read("SUB/TWELVECHARSX"), Bytes(4, '\0'));
  EXPECT_EQ(dir.read("SUB/SHORT.MNI"), "de");
  EXPECT_EQ(dir.read("SUB/COSMO1.VOL"), gameArchive());
  EXPECT_EQ(dir.read("SUB/COSMO1.VOL.TXT"),
            "::Ombrelix COSMO-type archive file list to reconstruct COSMO1.VOL\r\n\r\n"
            "A.MNI\r\nEMPTY.MNI (name only)\r\nTWELVECHARSX\r\nSHORT.MNI\r\n");
  // Nothing else in or beside the folder (the dot files are the harness's).
  std::vector<std::string> files;
  for (const auto& f : filesBelow(dir.path()))
    if (f[0] != '.') files.push_back(f);
  EXPECT_EQ(files, std::vector<std::string>({"SUB/A.MNI", "SUB/COSMO1.VOL", "SUB/COSMO1.VOL.TXT", "SUB/SHORT.MNI",
                                             "SUB/TWELVECHARSX"}));
}

// A file that is no archive of the games' shape, or whose directory names a
// member that must not be written, is refused before anything is written;
// names are shown with their control bytes escaped.
TEST(CosmoExtract, WhatIsNoArchiveOrHoldsAnUnsafeNameIsRefusedBeforeAnythingIsWritten) {
  const Bytes a = rawEntry("A.MNI", 4000, 3);
  auto archiveOf = [](const Bytes& entries, const Bytes& data = "abcde") { return fullDirectory(entries) + data; };
  const struct {
    const char* what;
    Bytes archive;
    std::string message;
  } cases[] = {
      {"shorter than a directory", Bytes(3999, '\0'),
       "Not a COSMO-type archive: it is shorter than the 4000-byte directory such an archive starts with."},
      {"a sound file", Bytes(5000, 'x'),
       "Not a COSMO-type archive: its first member starts at offset 2021161080 instead of right after the "
       "4000-byte directory."},
      {"the first member at offset 0", archiveOf(rawEntry("A.MNI", 0, 3)),
       "Not a COSMO-type archive: its first member starts at offset 0 instead of right after the 4000-byte "
       "directory."},
      {"an unnamed slot with bytes in it", archiveOf(a + rawEntry(Bytes("\0GONE.MNI", 9), 4003, 1)),
       "Not a COSMO-type archive: directory slot 1 has no name but is not all 0 bytes."},
      {"a member past the end", archiveOf(a + rawEntry("SHORT.MNI", 4003, 10)),
       "Not a COSMO-type archive: the member of directory slot 1 lies outside the file."},
      {"a member inside the directory", archiveOf(a + rawEntry("IN.MNI", 88, 4)),
       "Not a COSMO-type archive: the member of directory slot 1 lies outside the file."},
      {"a name up a folder", archiveOf(a + rawEntry("../evil", 4003, 1)),
       "The member name \"../evil\" (directory slot 1) is not a plain file name (no control bytes, folders, "
       "drives or \"..\")."},
      {"a name with a backslash", archiveOf(a + rawEntry("..\\evil2", 4003, 1)),
       "The member name \"..\\evil2\" (directory slot 1) is not a plain file name"},
      {"a name with a drive", archiveOf(a + rawEntry("C:evil3", 4003, 1)),
       "The member name \"C:evil3\" (directory slot 1) is not a plain file name"},
      {"a name with ESC", archiveOf(a + rawEntry("\x1b[2J.MNI", 4003, 1)),
       "The member name \"\\x1b[2J.MNI\" (directory slot 1) is not a plain file name"},
      {"a name that sets the window title", archiveOf(rawEntry("\x1b]0;pwn\x07", 4000, 1)),
       "The member name \"\\x1b]0;pwn\\x07\" (directory slot 0) is not a plain file name"},
      {"a name with DEL", archiveOf(a + rawEntry("A\x7f.MNI", 4003, 1)),
       "The member name \"A\\x7f.MNI\" (directory slot 1) is not a plain file name"},
      {"a blank name", archiveOf(a + rawEntry("   ", 4003, 1)),
       "The member name \"   \" (directory slot 1) is not a plain file name"},
      {"the archive's own name", archiveOf(a + rawEntry("cosmo1.vol", 4003, 1)),
       "The member name \"cosmo1.vol\" (directory slot 1) is the name of the archive itself."},
      {"a name used twice", archiveOf(a + rawEntry("B.MNI", 4003, 1) + rawEntry("b.mni", 4004, 1)),
       "The member name \"b.mni\" (directory slot 2) is also the name of directory slot 1 (names are compared "
       "without regard to case)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    const std::string archive = "COSMO1.VOL";
    dir.write("SUB/" + archive, c.archive);
    const RunResult r = dir.run({"sub\\" + archive}, "x\n");
    ASSERT_EQ(r.exitStatus, 1) << r.stdErr;
    EXPECT_EQ(r.last().row(1), "ERROR WITH FILE SUB\\" + archive);
    EXPECT_NE(r.last().flowing().find(c.message), std::string::npos) << r.last().text();
    EXPECT_NE(r.last().flowing().find("Nothing was unpacked."), std::string::npos) << r.last().text();
    for (const char ch : r.last().text()) EXPECT_FALSE(ch == '\x1b' || ch == '\x07');
    EXPECT_EQ(filesBelow(dir.file("SUB")), std::vector<std::string>({archive}));
    EXPECT_EQ(dir.read("SUB/" + archive), c.archive);
  }
}

TEST(CosmoRoundTrip, CreationFromTheExtractedListRebuildsTheMembers) {
  ScratchFolder dir;
  const Bytes original =
      fullDirectory(rawEntry("B.MNI", 4000, 4) + rawEntry("EMPTY.X", 4004, 0) + rawEntry("A.MNI", 4004, 2)) +
      Bytes("b\0bb", 4) + "aa";
  dir.write("COSMO2.STN", original);
  ASSERT_EQ(dir.run({"cosmo2.stn"}, "x\n").exitStatus, 0);
  dir.write("COSMO2.STN", "to be replaced");

  const RunResult r = dir.run({"cosmo2.stn.txt"}, "x\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.exitScreen.row(0), "Creating COSMO archive COSMO2.STN...");
  EXPECT_EQ(r.exitScreen.row(1), "Importing B.MNI size 4 ...");
  EXPECT_EQ(r.exitScreen.row(2), "Importing EMPTY.X size 0 ...");
  EXPECT_EQ(r.exitScreen.row(3), "Importing A.MNI size 2 ...");
  EXPECT_EQ(r.exitScreen.row(4), "Press any key.");

  // The empty member keeps its slot, as a name with offset 0 and size 0.
  const Bytes rebuilt = dir.read("COSMO2.STN");
  EXPECT_TRUE(rebuilt == buildCosmoArchive({{"B.MNI", Bytes("b\0bb", 4)}, {"EMPTY.X", {}, true}, {"A.MNI", "aa"}}));
  const auto entries = readCosmoDirectory(rebuilt);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "B.MNI");
  EXPECT_EQ(entries[0].offset, 4000u);
  EXPECT_EQ(entries[1].name, "EMPTY.X");
  EXPECT_EQ(entries[1].offset, 0u);
  EXPECT_EQ(entries[2].name, "A.MNI");
}

TEST(CosmoCreate, SkipsTheTitleAndShortLines) {
  ScratchFolder dir;
  dir.write("A.MNI", "never");
  dir.write("X.Y", "never");
  dir.write("B.MNI", "bb");
  dir.write("PACK.DAT.TXT", "::A.MNI\r\n\r\nX.Y\r\nB.MNI\r\n");
  ASSERT_EQ(dir.run({"pack.dat.txt"}, "x\n").exitStatus, 0);
  Bytes want(4000, '\0');
  want.replace(0, 5, "B.MNI");
  want.replace(12, 8, bytesOf({0xA0, 0x0F, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(dir.read("PACK.DAT"), want + "bb");
}

TEST(CosmoCreate, ErrorsLeaveTheOldArchiveAsItWas) {
  const struct {
    const char* what;
    Bytes list;
    std::string file;
    std::string message;
  } cases[] = {
      {"no leading ::", ":COSMO\r\n\r\nA.MNI\r\n", "COSMO1.VOL.TXT", "Not a valid COSMO list file!"},
      {"a line over 12 characters", "::\r\n\r\nA.MNI\r\nTHIRTEENCHARS\r\nMISSING.MNI\r\n", "THIRTEENCHARS",
       "Invalid filename! 8.3 names are preferred, nothing fancy please!"},
      {"a missing member", "::\r\n\r\nA.MNI\r\nMISSING.MNI\r\nTHIRTEENCHARS\r\n", "SUB\\MISSING.MNI",
       "File not found!"},
      {"an empty member", "::\r\n\r\nEMPTY.MNI\r\n", "SUB\\EMPTY.MNI", "File is empty!"},
      {"a member outside the list's folder", "::\r\n\r\nA.MNI\r\n..\\UP.TXT\r\n", "SUB\\..\\UP.TXT",
       "A listed file must be a plain file name inside the list's folder (no folders,"},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("SUB/COSMO1.VOL", "old archive");
    dir.write("SUB/A.MNI", "a");
    dir.write("SUB/EMPTY.MNI", "");
    dir.write("UP.TXT", "beside the folder");
    dir.write("SUB/COSMO1.VOL.TXT", c.list);
    const RunResult r = dir.run({"sub\\cosmo1.vol.txt"}, "x\n");
    ASSERT_EQ(r.exitStatus, 1) << c.what << r.stdErr;
    ASSERT_EQ(r.screens.size(), 1u) << c.what;
    EXPECT_EQ(r.last().row(0), kStars) << c.what;
    EXPECT_EQ(r.last().row(1), "ERROR WITH FILE " + c.file) << c.what;
    EXPECT_EQ(r.last().row(4), c.message) << c.what;
    EXPECT_EQ(dir.read("SUB/COSMO1.VOL"), "old archive") << c.what;
  }
}

TEST(CosmoCreate, NamesOutsideTheListsFolderAreRefusedBeforeAnyMemberIsRead) {
  // MISSING.MNI comes first: the list is looked through before it is missed.
  for (const std::string line : {"/etc/passwd", "../UP.TXT", "..\\UP.TXT", "C:UP.TXT", "IN\\A.MNI", "IN/A.MNI"}) {
    ScratchFolder dir;
    dir.write("SUB/COSMO1.VOL", "old archive");
    dir.write("UP.TXT", "outside");
    dir.write("SUB/IN/A.MNI", "a");
    dir.write("SUB/COSMO1.VOL.TXT", "::\r\n\r\nMISSING.MNI\r\n" + line + "\r\n");
    const RunResult r = dir.run({"sub\\cosmo1.vol.txt"}, "x\n");
    ASSERT_EQ(r.exitStatus, 1) << line << r.stdErr;
    ASSERT_EQ(r.screens.size(), 1u) << line;
    EXPECT_EQ(r.last().row(1), "ERROR WITH FILE SUB\\" + line);
    EXPECT_NE(r.last().flowing().find("A listed file must be a plain file name inside the list's folder (no folders, "
                                      "no \"..\"). The archive was not changed."),
              std::string::npos)
        << r.last().text();
    EXPECT_EQ(dir.read("SUB/COSMO1.VOL"), "old archive") << line;
  }
}

// A member is taken only as a regular file of the list's folder: a symbolic
// link (to a file outside it, say) or a FIFO is refused, saying what it is.
TEST(CosmoCreate, MembersThatAreLinksOrNoRegularFilesAreRefused) {
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"LINK.MNI", "SUB\\LINK.MNI is not a regular file: it is a symbolic link."},
      {"PIPE.MNI", "SUB\\PIPE.MNI is not a regular file: it is a FIFO (named pipe)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    dir.write("SUB/COSMO1.VOL", "old archive");
    dir.write("SUB/A.MNI", "a");
    dir.write("UP.TXT", "outside");
    ASSERT_EQ(::symlink("../UP.TXT", dir.file("SUB/LINK.MNI").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("SUB/PIPE.MNI").c_str(), 0600), 0);
    dir.write("SUB/COSMO1.VOL.TXT", "::\r\n\r\nA.MNI\r\n" + std::string(c.name) + "\r\n");
    const RunResult r = dir.run({"sub\\cosmo1.vol.txt"}, "x\n");
    ASSERT_EQ(r.exitStatus, 1) << r.stdErr;
    EXPECT_EQ(r.last().row(1), std::string("ERROR WITH FILE SUB\\") + c.name);
    EXPECT_NE(r.last().flowing().find(c.message), std::string::npos) << r.last().text();
    EXPECT_EQ(dir.read("SUB/COSMO1.VOL"), "old archive");
  }
}

TEST(CosmoCreate, TwoHundredMembersFitAndOneMoreIsRefused) {
  ScratchFolder dir;
  Bytes list = "::\r\n\r\n";
  for (int i = 0; i < 201; ++i) {
    const std::string name = "M" + std::to_string(1000 + i) + ".DAT";
    if (i < 200) dir.write(name, std::string(1, char('A' + i % 26)));
    list += name + "\r\n";
  }
  dir.write("COSMO3.VOL", "old archive");
  dir.write("COSMO3.VOL.TXT", list);
  const RunResult refused = dir.run({"cosmo3.vol.txt"}, "x\n");
  ASSERT_EQ(refused.exitStatus, 1) << refused.stdErr;
  ASSERT_EQ(refused.screens.size(), 1u);
  EXPECT_EQ(refused.last().row(1), "ERROR WITH FILE COSMO3.VOL.TXT");
  EXPECT_EQ(refused.last().row(4), "Too many files in the list: 201, a COSMO-type archive holds 200 at most.");
  EXPECT_EQ(refused.last().row(5), "The archive was not changed.");
  EXPECT_EQ(dir.read("COSMO3.VOL"), "old archive");

  // Lines of 4 characters or fewer are no members, so they do not count.
  dir.write("COSMO3.VOL.TXT", list.substr(0, list.rfind("M1200.DAT")) + "M.DA\r\n");
  ASSERT_EQ(dir.run({"cosmo3.vol.txt"}, "x\n").exitStatus, 0);
  const Bytes archive = dir.read("COSMO3.VOL");
  ASSERT_EQ(archive.size(), 4200u);
  const auto entries = readCosmoDirectory(archive);
  ASSERT_EQ(entries.size(), 200u);
  EXPECT_EQ(entries[0].offset, 4000u);
  EXPECT_EQ(archive.substr(4000, 3), "ABC");
  EXPECT_EQ(entries[199].name, "M1199.DAT");
  EXPECT_EQ(entries[199].offset, 4199u);
}

}  // namespace
