// Build step: turns an 8x16 PSF console font with a Unicode table into the
// code page 437 glyph table of the console.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "console/cp437.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontgen FONT.psf OUT.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t o) { return o + 1 < f.size() ? static_cast<unsigned>(f[o] | (f[o + 1] << 8)) : 0xFFFFu; };
  auto u32 = [&](size_t o) { return o + 3 < f.size() ? (u16(o) | (u16(o + 2) << 16)) : 0u; };
  size_t glyphs = 0, height = 0, bytesPerGlyph = 0, glyphStart = 0, tableStart = 0;
  bool psf2 = false;
  if (f.size() >= 4 && f[0] == 0x36 && f[1] == 0x04) {
    glyphs = (f[2] & 1) ? 512 : 256;
    height = bytesPerGlyph = f[3];
    glyphStart = 4;
    if (!(f[2] & 2)) {
      std::fprintf(stderr, "fontgen: the font has no Unicode table\n");
      return 1;
    }
  } else if (f.size() >= 32 && u32(0) == 0x864AB572u) {
    psf2 = true;
    glyphStart = u32(8);
    glyphs = u32(16);
    bytesPerGlyph = u32(20);
    height = u32(24);
    if (!(u32(12) & 1) || u32(28) != 8) {
      std::fprintf(stderr, "fontgen: need an 8 pixel wide font with a Unicode table\n");
      return 1;
    }
  } else {
    std::fprintf(stderr, "fontgen: %s is no PSF font\n", argv[1]);
    return 1;
  }
  if (height != 16 || glyphStart + glyphs * bytesPerGlyph > f.size()) {
    std::fprintf(stderr, "fontgen: need a complete 8x16 font\n");
    return 1;
  }
  tableStart = glyphStart + glyphs * bytesPerGlyph;
  std::map<char32_t, size_t> glyphOf;
  size_t pos = tableStart;
  for (size_t g = 0; g < glyphs && pos < f.size(); ++g) {
    bool inSequence = false;
    while (pos < f.size()) {
      char32_t c;
      if (!psf2) {
        c = u16(pos);
        pos += 2;
        if (c == 0xFFFF) break;
        if (c == 0xFFFE) inSequence = true;
      } else {
        const uint8_t b = f[pos];
        if (b == 0xFF) {
          ++pos;
          break;
        }
        if (b == 0xFE) {
          inSequence = true;
          ++pos;
          continue;
        }
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        c = extra ? (b & (0x3F >> extra)) : b;
        ++pos;
        for (int k = 0; k < extra && pos < f.size(); ++k) c = (c << 6) | (f[pos++] & 0x3F);
      }
      if (!inSequence && c != 0xFFFE) glyphOf.emplace(c, g);
    }
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out, "// Generated from %s by fontgen.\n#include <cstdint>\n\n", argv[1]);
  std::fprintf(out, "extern const uint8_t kFontGlyphs[256][16];\nconst uint8_t kFontGlyphs[256][16] = {\n");
  int missing = 0;
  for (int code = 0; code < 256; ++code) {
    const char32_t u = code == 0 ? U' ' : kCp437Unicode[code];
    auto it = glyphOf.find(u);
    if (it == glyphOf.end() && code == 0xFF) it = glyphOf.find(U' ');
    if (it == glyphOf.end()) ++missing;
    std::fprintf(out, "  {");
    for (int row = 0; row < 16; ++row) {
      const unsigned bits = it == glyphOf.end() ? (row >= 2 && row <= 13 ? 0x7E : 0) : f[glyphStart + it->second * bytesPerGlyph + row];
      std::fprintf(out, "0x%02X%s", bits, row < 15 ? "," : "");
    }
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n");
  std::fclose(out);
  if (missing) std::fprintf(stderr, "fontgen: %d code page 437 characters have no glyph\n", missing);
  return 0;
}
