// The snapshot PNG against the pixel layer it was written from, read back by libpng.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "console/backends.h"
#include "support/program_run.h"

namespace {

TEST(Snapshot, EveryPixelInItsPaletteColour) {
  Console console;
  usePixelLayer(console);
  // Every colour in runs and single pixels, and values above 15, which the
  // window draws by their low four bits.
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < kPixelWidth; ++x)
      console.pixels[static_cast<size_t>(y * kPixelWidth + x)] =
          static_cast<uint8_t>((x / 3 + y * 7 + (x == y) * 16) % 32);
  ScratchFolder dir;
  ASSERT_TRUE(writeSnapshotPng(dir.file("shot.png"), console));

  const Bytes file = dir.read("shot.png");
  ASSERT_GT(file.size(), 33u);
  EXPECT_EQ(byteAt(file, 24), 4) << "bit depth";
  EXPECT_EQ(byteAt(file, 25), 3) << "colour type: a palette";

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
  ASSERT_EQ(image.width, static_cast<png_uint_32>(kPixelWidth));
  ASSERT_EQ(image.height, static_cast<png_uint_32>(kPixelHeight));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  int wrong = 0;
  for (size_t i = 0; i < console.pixels.size(); ++i) {
    const auto& want = kPalette[console.pixels[i] & 15];
    for (size_t c = 0; c < 3; ++c) wrong += rgb[3 * i + c] != want[c];
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Snapshot, AnUnwritableFolderOrAConsoleWithoutPixelsIsRefused) {
  Console console;
  ScratchFolder dir;
  EXPECT_FALSE(writeSnapshotPng(dir.file("shot.png"), console));
  EXPECT_FALSE(dir.exists("shot.png"));
  usePixelLayer(console);
  EXPECT_FALSE(writeSnapshotPng(dir.file("missing/shot.png"), console));
  EXPECT_TRUE(writeSnapshotPng(dir.file("shot.png"), console));
}

TEST(Linking, TheEditorUsesTheLibrariesForPngAndWav) {
  std::FILE* p = ::popen((std::string("ldd ") + OMBRELIX_BINARY + " 2>&1").c_str(), "r");
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  ASSERT_NE(out.find("libc.so"), std::string::npos) << "ldd (Debian package libc-bin) gave: " << out;
  EXPECT_NE(out.find("libpng16.so"), std::string::npos) << out;
  EXPECT_NE(out.find("libsndfile.so"), std::string::npos) << out;
}

}  // namespace
