#pragma once
#include <cstdint>
#include <string>

// The Unicode character of each code page 437 code (0 shows as a blank).
extern const char32_t kCp437Unicode[256];
std::string utf8Of(char32_t c);
// The code page 437 text of a character, or -1 when it has none.
int cp437Of(char32_t c);
