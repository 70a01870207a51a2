#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

// An archive as the game ships it: a directory of 9 entries (180 bytes, not
// 4000) with an unnamed entry, a member of size 0, a 12-character name whose
// offset field starts with 'X' (0x58 = 88, inside the directory: four 0 bytes
// of the ..\evil2 entry), names that point outside the folder or at the
// archive itself, and a member whose size reaches past the end of the archive.
Bytes gameArchive() {
  const Bytes dir = rawEntry("A.MNI", 180, 3) + rawEntry(Bytes("\0GONE.MNI", 9), 183, 1) +
                    rawEntry("EMPTY.MNI", 183, 0) + rawEntry("../evil", 183, 1) + rawEntry("..\\evil2", 183, 1) +
                    rawEntry("C:evil3", 183, 1) + rawEntry("COSMO1.VOL", 183, 1) + rawEntry("TWELVECHARSX", 88, 4) +
                    rawEntry("SHORT.MNI", 183, 10);
  return dir + "abc" + "de";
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
      "Skipping ../evil (not a plain file name)...done.",
      "Skipping ..\\evil2 (not a plain file name)...done.",
      "Skipping C:evil3 (not a plain file name)...done.",
      "Skipping COSMO1.VOL (not a plain file name)...done.",
      // The name field holds no zero byte: the name ends with its 12 characters.
      "Extracting TWELVECHARSX...done.",
      "Extracting SHORT.MNI...done.",
      // Empty members give no file; the skipped ones count as members too.
      "Extracted 3 of 8 members into SUB\\, with the list COSMO1.VOL.TXT.",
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
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "evil"));
}

TEST(CosmoExtract, FirstOffsetZeroExtractsNothing) {
  ScratchFolder dir;
  dir.write("NUKEM2.CMP", rawEntry("A.MNI", 0, 3) + rawEntry("B.MNI", 40, 1) + "abc");
  const RunResult r = dir.run({"nukem2.cmp"}, "x\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.exitScreen.row(0), "Extracting files from NUKEM2.CMP...");
  EXPECT_EQ(r.exitScreen.row(1), "");
  EXPECT_EQ(r.exitScreen.row(2), "done.");
  EXPECT_EQ(r.exitScreen.row(3), "Extracted 0 of 0 members into this folder, with the list NUKEM2.CMP.TXT.");
  EXPECT_EQ(r.exitScreen.row(4), "Press any key.");
  EXPECT_EQ(dir.read("NUKEM2.CMP.TXT"), "::Ombrelix COSMO-type archive file list to reconstruct NUKEM2.CMP\r\n\r\n");
  EXPECT_FALSE(dir.exists("A.MNI"));
  EXPECT_FALSE(dir.exists("B.MNI"));
}

TEST(CosmoRoundTrip, CreationFromTheExtractedListRebuildsTheMembers) {
  ScratchFolder dir;
  const Bytes original = rawEntry("B.MNI", 60, 4) + rawEntry("EMPTY.X", 64, 0) + rawEntry("A.MNI", 64, 2) +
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
