// Byte strings and little-endian field access.
// Every read is bounds-checked: bytes past the end of the string read as 0.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

using Bytes = std::string;

inline uint8_t byteAt(const Bytes& b, int64_t i) {
  return i >= 0 && static_cast<uint64_t>(i) < b.size() ? static_cast<uint8_t>(b[static_cast<size_t>(i)]) : 0;
}

inline uint16_t readU16(const Bytes& b, int64_t off) {
  return static_cast<uint16_t>(byteAt(b, off) | (byteAt(b, off + 1) << 8));
}
inline int16_t readS16(const Bytes& b, int64_t off) { return static_cast<int16_t>(readU16(b, off)); }
inline uint32_t readU32(const Bytes& b, int64_t off) {
  return static_cast<uint32_t>(byteAt(b, off)) | (static_cast<uint32_t>(byteAt(b, off + 1)) << 8) |
         (static_cast<uint32_t>(byteAt(b, off + 2)) << 16) | (static_cast<uint32_t>(byteAt(b, off + 3)) << 24);
}
inline int32_t readS32(const Bytes& b, int64_t off) { return static_cast<int32_t>(readU32(b, off)); }

inline void appendU8(Bytes& b, uint32_t v) { b.push_back(static_cast<char>(v & 0xFF)); }
inline void appendU16(Bytes& b, uint32_t v) {
  appendU8(b, v);
  appendU8(b, v >> 8);
}
inline void appendU32(Bytes& b, uint32_t v) {
  appendU16(b, v & 0xFFFF);
  appendU16(b, v >> 16);
}
// Writes v at off, growing the string with zero bytes when needed.
inline void putU32(Bytes& b, size_t off, uint32_t v) {
  if (b.size() < off + 4) b.resize(off + 4, '\0');
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void putU16(Bytes& b, size_t off, uint32_t v) {
  if (b.size() < off + 2) b.resize(off + 2, '\0');
  for (int i = 0; i < 2; ++i) b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The bytes from start on, at most len of them; empty when start lies outside.
inline Bytes sliceBytes(const Bytes& b, int64_t start, int64_t len) {
  if (start < 0 || len <= 0 || static_cast<uint64_t>(start) >= b.size()) return {};
  const uint64_t avail = b.size() - static_cast<uint64_t>(start);
  return b.substr(static_cast<size_t>(start), static_cast<size_t>(std::min<uint64_t>(avail, static_cast<uint64_t>(len))));
}
inline Bytes sliceFrom(const Bytes& b, int64_t start) {
  if (start < 0) start = 0;
  if (static_cast<uint64_t>(start) >= b.size()) return {};
  return b.substr(static_cast<size_t>(start));
}

inline std::string upperCase(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A number as the program prints it inside a text: a blank before it when it
// is not negative, the minus sign otherwise.
inline std::string numberText(long long v) {
  std::string s(v < 0 ? "" : " ");
  s += std::to_string(v);
  return s;
}

inline bool containsText(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
inline bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
inline bool endsWith(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}
// The last n characters (all of s when it is shorter).
inline std::string lastChars(const std::string& s, size_t n) { return s.size() <= n ? s : s.substr(s.size() - n); }
// s without its last n characters.
inline std::string dropLast(const std::string& s, size_t n) { return s.size() <= n ? std::string() : s.substr(0, s.size() - n); }
