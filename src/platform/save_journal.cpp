#include "platform/save_journal.h"

#include <cstdint>
#include <set>

#include "platform/files.h"
#include "platform/sha256.h"

namespace {

constexpr const char* kFirstLine = "ombrelix-journal 2";
constexpr const char* kTemporaryPrefix = ".ombrelix-";
constexpr size_t kTemporaryRandomLength = 6;
constexpr size_t kMaxEntries = 4096;
constexpr size_t kMaxNameLength = 255;

constexpr size_t kDigestLength = 64;

// A decimal number as written: digits only, no leading zero, within 64 bits.
std::optional<uint64_t> decimalField(const std::string& field) {
  if (field.empty() || field.size() > 20 || (field.size() > 1 && field[0] == '0')) return std::nullopt;
  uint64_t v = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

bool isDigest(const std::string& field) {
  if (field.size() != kDigestLength) return false;
  for (const char c : field)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string escaped(const std::string& name) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (const char c : name) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x21 || b > 0x7E || c == '%') {
      s += '%';
      s += kDigits[b >> 4];
      s += kDigits[b & 15];
    } else {
      s += c;
    }
  }
  return s;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The name back from its escaped form; nothing when the form is not one
// that escaped() writes.
std::optional<std::string> unescaped(const std::string& field) {
  std::string s;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto b = static_cast<uint8_t>(field[i]);
    if (b < 0x21 || b > 0x7E) return std::nullopt;
    if (field[i] != '%') {
      s += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return std::nullopt;
    const int hi = hexValue(field[i + 1]), lo = hexValue(field[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const char c = static_cast<char>(hi * 16 + lo);
    const auto v = static_cast<uint8_t>(c);
    if (!(v < 0x21 || v > 0x7E || c == '%')) return std::nullopt;  // one name, one spelling
    s += c;
    i += 2;
  }
  if (s.empty() || s.size() > kMaxNameLength) return std::nullopt;
  return s;
}

const char* kindWord(FileSetKind kind) {
  switch (kind) {
    case FileSetKind::Save: return "save";
    case FileSetKind::Export: return "export";
    case FileSetKind::Unpack: return "unpack";
  }
  return "save";
}

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i <= line.size()) {
    size_t j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    fields.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  return fields;
}

bool isAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool isTemporaryName(const std::string& name) {
  const std::string prefix = kTemporaryPrefix;
  if (name.size() != prefix.size() + kTemporaryRandomLength || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (!isAlphanumeric(name[i])) return false;
  return true;
}

bool isKeptName(const std::string& name) {
  const std::string suffix = kKeptSuffix;
  if (!endsWith(name, suffix) || name.size() == suffix.size()) return false;
  const std::string base = name.substr(0, name.size() - suffix.size());
  return isPlainFileName(base) && !isOwnName(base);
}

bool isOwnName(const std::string& name) {
  return name == kJournalName || name == kUndoJournalName || isTemporaryName(name) || isKeptName(name);
}

Bytes encodeJournal(const SaveJournal& journal) {
  Bytes text = std::string(kFirstLine) + "\n";
  text += std::string("kind ") + kindWord(journal.kind) + "\n";
  text += "label " + escaped(journal.label) + "\n";
  for (const JournalEntry& e : journal.entries) {
    const FileIdentity& w = e.written;
    text += "file " + escaped(e.target) + " " + escaped(e.temporary) + " " + (e.kept.empty() ? "-" : escaped(e.kept)) +
            " " + std::to_string(w.device) + " " + std::to_string(w.inode) + " " + std::to_string(w.size) + " " +
            w.sha256 + "\n";
  }
  return text + "check " + sha256Hex(text) + "\n";
}

std::optional<SaveJournal> decodeJournal(const Bytes& text) {
  if (text.empty() || text.back() != '\n') return std::nullopt;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 5 || lines.size() > kMaxEntries + 4 || lines[0] != kFirstLine) return std::nullopt;
  const std::string& checkLine = lines.back();
  const size_t checked = text.size() - checkLine.size() - 1;
  if (checkLine != "check " + sha256Hex(text.substr(0, checked))) return std::nullopt;

  SaveJournal journal;
  if (lines[1] == "kind save")
    journal.kind = FileSetKind::Save;
  else if (lines[1] == "kind export")
    journal.kind = FileSetKind::Export;
  else if (lines[1] == "kind unpack")
    journal.kind = FileSetKind::Unpack;
  else
    return std::nullopt;
  if (lines[2].compare(0, 6, "label ") != 0) return std::nullopt;
  const std::optional<std::string> label = unescaped(lines[2].substr(6));
  if (!label || !isPlainFileName(*label)) return std::nullopt;
  journal.label = *label;

  std::set<std::string> names;
  for (size_t i = 3; i + 1 < lines.size(); ++i) {
    const std::vector<std::string> f = splitFields(lines[i]);
    if (f.size() != 8 || f[0] != "file") return std::nullopt;
    const std::optional<std::string> target = unescaped(f[1]), temporary = unescaped(f[2]);
    if (!target || !temporary || !isPlainFileName(*target) || isOwnName(*target) || !isTemporaryName(*temporary))
      return std::nullopt;
    const std::optional<uint64_t> device = decimalField(f[4]), inode = decimalField(f[5]), size = decimalField(f[6]);
    if (!device || !inode || !size || !isDigest(f[7])) return std::nullopt;
    JournalEntry entry{*target, *temporary, {}, FileIdentity{*device, *inode, *size, f[7]}};
    if (f[3] != "-") {
      const std::optional<std::string> kept = unescaped(f[3]);
      if (!kept || *kept != *target + kKeptSuffix) return std::nullopt;
      entry.kept = *kept;
    }
    // Every target and every temporary file once.
    if (!names.insert("t" + entry.target).second || !names.insert("p" + entry.temporary).second) return std::nullopt;
    journal.entries.push_back(entry);
  }
  return journal;
}
