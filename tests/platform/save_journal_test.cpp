// The record of a change of several files: its exact bytes, and the records
// that are never acted on.
#include "platform/save_journal.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

SaveJournal sample() {
  SaveJournal j;
  j.kind = FileSetKind::Save;
  j.label = "AUDIOT.CK4";
  j.entries = {{"PATCH.TXT", ".ombrelix-Ab12Cd", ""}, {"AUDIOT.CK4", ".ombrelix-Zx98Yw", "AUDIOT.CK4.ombrelix-old"}};
  return j;
}

TEST(SaveJournal, IsWrittenByteForByte) {
  const Bytes body =
      "ombrelix-journal 1\n"
      "kind save\n"
      "label AUDIOT.CK4\n"
      "file PATCH.TXT .ombrelix-Ab12Cd -\n"
      "file AUDIOT.CK4 .ombrelix-Zx98Yw AUDIOT.CK4.ombrelix-old\n";
  // FNV-1a 64 of the body, worked out on its own.
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : body) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
  char check[17];
  std::snprintf(check, sizeof check, "%016llx", static_cast<unsigned long long>(h));
  EXPECT_EQ(encodeJournal(sample()), body + "check " + check + "\n");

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
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : body) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
  char check[17];
  std::snprintf(check, sizeof check, "%016llx", static_cast<unsigned long long>(h));
  return body + "check " + check + "\n";
}

TEST(SaveJournal, DamagedOrForeignRecordsAreRefused) {
  const Bytes good = encodeJournal(sample());
  ASSERT_TRUE(decodeJournal(good));
  ASSERT_TRUE(decodeJournal(withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd -")));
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
      {"another version", withLine(0, "ombrelix-journal 2")},
      {"unknown kind", withLine(1, "kind rename")},
      {"label with a folder", withLine(2, "label ../AUDIOT.CK4")},
      {"target outside the folder", withLine(3, "file ../PATCH.TXT .ombrelix-Ab12Cd -")},
      {"absolute target", withLine(3, "file /etc/passwd .ombrelix-Ab12Cd -")},
      {"drive letter", withLine(3, "file C:PATCH.TXT .ombrelix-Ab12Cd -")},
      {"dot dot", withLine(3, "file .. .ombrelix-Ab12Cd -")},
      {"target of the program's own", withLine(3, "file .ombrelix-journal .ombrelix-Ab12Cd -")},
      {"temporary name not the program's", withLine(3, "file PATCH.TXT notes.txt -")},
      {"temporary name too long", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd7 -")},
      {"second name not of its target", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd AUDIOT.CK4.ombrelix-old")},
      {"a target twice", withLine(3, "file AUDIOT.CK4 .ombrelix-Ab12Cd -")},
      {"a temporary file twice", withLine(3, "file PATCH.TXT .ombrelix-Zx98Yw -")},
      {"a field missing", withLine(3, "file PATCH.TXT .ombrelix-Ab12Cd")},
      {"two blanks", withLine(3, "file  PATCH.TXT .ombrelix-Ab12Cd -")},
      {"an escape cut short", withLine(3, "file PATCH.TX%4 .ombrelix-Ab12Cd -")},
      {"a plain byte escaped", withLine(3, "file PATCH.TX%54 .ombrelix-Ab12Cd -")},
      {"a raw tab", withLine(3, "file PATCH\t.TXT .ombrelix-Ab12Cd -")},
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
