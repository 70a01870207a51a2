// The record of a change of several files: its exact bytes, and the records
// that are never acted on.
#include "platform/save_journal.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/sha256.h"

namespace {

const std::string kDigestA(64, 'a');
const std::string kDigestB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

SaveJournal sample() {
  SaveJournal j;
  j.kind = FileSetKind::Save;
  j.label = "AUDIOT.CK4";
  j.entries = {{"PATCH.TXT", ".ombrelix-Ab12Cd", "", {2049, 1311, 312, kDigestA}},
               {"AUDIOT.CK4", ".ombrelix-Zx98Yw", "AUDIOT.CK4.ombrelix-old", {2049, 18446744073709551615ULL, 0, kDigestB}}};
  return j;
}

TEST(SaveJournal, IsWrittenByteForByte) {
  const Bytes body =
      "ombrelix-journal 2\n"
      "kind save\n"
      "label AUDIOT.CK4\n"
      "file PATCH.TXT .ombrelix-Ab12Cd - 2049 1311 312 " + kDigestA + "\n"
      "file AUDIOT.CK4 .ombrelix-Zx98Yw AUDIOT.CK4.ombrelix-old 2049 18446744073709551615 0 " + kDigestB + "\n";
  EXPECT_EQ(encodeJournal(sample()), body + "check " + sha256Hex(body) + "\n");
  const std::optional<SaveJournal> plain = decodeJournal(encodeJournal(sample()));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->entries[1].written.inode, 18446744073709551615ULL);
  EXPECT_EQ(plain->entries[1].written.sha256, kDigestB);
  EXPECT_EQ(plain->entries[0].written.size, 312u);

  // Names with blanks, "%" and bytes outside ASCII are written escaped and read back as they were.
  SaveJournal odd = sample();
  odd.kind = FileSetKind::Unpack;
  odd.label = "my 100% mod.ck4";
  odd.entries[0].target = "a b\xE9%.txt";
  const Bytes text = encodeJournal(odd);
  EXPECT_NE(text.find("kind unpack\nlabel my%20100%25%20mod.ck4\nfile a%20b%E9%25.txt "), Bytes::npos) << text;
  const std::optional<SaveJournal> back = decodeJournal(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, FileSetKind::Unpack);
  EXPECT_EQ(back->label, odd.label);
  ASSERT_EQ(back->entries.size(), 2u);
  EXPECT_EQ(back->entries[0].target, odd.entries[0].target);
  EXPECT_EQ(back->entries[0].kept, "");
  EXPECT_EQ(back->entries[1].kept, "AUDIOT.CK4.ombrelix-old");
}

// The record with one line replaced (or the last check recomputed), so that
// each case is refused for what it says, not for a wrong check.
Bytes withLine(size_t index, const std::string& line) {
  Bytes body;
  const Bytes text = encodeJournal(sample());
  size_t start = 0;
  for (size_t i = 0; start < text.size(); ++i) {
    const size_t end = text.find('\n', start);
    const std::string current = text.substr(start, end - start);
    start = end + 1;
    if (current.rfind("check ", 0) == 0) break;
    body += (i == index ? line : current) + "\n";
  }
  return body + "check " + sha256Hex(body) + "\n";
}

TEST(SaveJournal, DamagedOrForeignRecordsAreRefused) {
  const Bytes good = encodeJournal(sample());
  ASSERT_TRUE(decodeJournal(good));
  const std::string id = " 2049 1311 312 " + kDigestA;
  ASSERT_TRUE(decodeJournal(withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd -" + id)));
  Bytes flipped = good;
  flipped[30] ^= 1;
  const struct {
    const char* what;
    Bytes text;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 5)},
      {"no line end at the end", good.substr(0, good.size() - 1)},
      {"a byte changed", flipped},
      {"something after the check", good + "file X .ombrelix-Qq11Qq -\n"},
      {"the earlier version", withLine(0, "ombrelix-journal 1")},
      {"the first version's line", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd -")},
      {"no identity", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd - 2049 1311 312")},
      {"a size that is no number", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd - 2049 1311 -1 " + kDigestA)},
      {"a leading zero", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd - 2049 01311 312 " + kDigestA)},
      {"an inode past 64 bits", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd - 2049 18446744073709551616 312 " + kDigestA)},
      {"a short digest", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd - 2049 1311 312 " + kDigestA.substr(1))},
      {"an upper-case digest", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd - 2049 1311 312 " + std::string(64, 'A'))},
      {"unknown kind", withLine(1, "kind rename")},
      {"label with a folder", withLine(2, "label ../AUDIOT.CK4")},
      {"target outside the folder", withLine(3, "file ../PATCH.TXT .ombrelix-Ab12Cd -" + id)},
      {"absolute target", withLine(3, "file /etc/passwd .ombrelix-Ab12Cd -" + id)},
      {"drive letter", withLine(3, "file C:PATCH.TXT .ombrelix-Ab12Cd -" + id)},
      {"dot dot", withLine(3, "file .. .ombrelix-Ab12Cd -" + id)},
      {"target of the program's own", withLine(3, "file .ombrelix-journal .ombrelix-Ab12Cd -" + id)},
      {"temporary name not the program's", withLine(3, "file PATCH.TXT notes.txt -" + id)},
      {"temporary name too long", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd7 -" + id)},
      {"second name not of its target", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd AUDIOT.CK4.ombrelix-old" + id)},
      {"a target twice", withLine(3, "file AUDIOT.CK4 .ombrelix-Ab12Cd -" + id)},
      {"a temporary file twice", withLine(3, "file PATCH.TXT .ombrelix-Zx98Yw -" + id)},
      {"a field missing", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd" + id)},
      {"two blanks", withLine(3, "file  PATCH.TXT .ombrelix-Ab12Cd -" + id)},
      {"an escape cut short", withLine(3, "file PATCH.TX%4 .ombrelix-Ab12Cd -" + id)},
      {"a plain byte escaped", withLine(3, "file PATCH.TX%54 .ombrelix-Ab12Cd -" + id)},
      {"a raw tab", withLine(3, "file PATCH\t.TXT .ombrelix-Ab12Cd -" + id)},
      {"no files", encodeJournal(SaveJournal{FileSetKind::Save, "X", {}})},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodeJournal(c.text)) << c.what;
}

TEST(SaveJournal, OwnNamesFollowTheExactPatterns) {
  for (const char* name : {".ombrelix-Ab12Cd", ".ombrelix-000000", ".ombrelix-journal", ".ombrelix-journal-undo",
                           "AUDIOT.CK4.ombrelix-old", "a.ombrelix-old"})
    EXPECT_TRUE(isOwnName(name)) << name;
  for (const char* name : {".ombrelix-Ab12C", ".ombrelix-Ab12Cd7", ".ombrelix-Ab-2Cd", ".ombrelix-old", "AUDIOT.CK4",
                           ".ombrelix-Ab12Cd.ombrelix-old", "x.ombrelix-old2", "ombrelix-Ab12Cd"})
    EXPECT_FALSE(isOwnName(name)) << name;
}

}  // namespace
