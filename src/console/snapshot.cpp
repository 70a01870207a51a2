// The snapshot of the pixel layer as a PNG through libpng: the 16 colours as
// a palette of 4 bits per pixel, as the window shows them.
#include <png.h>

#include <vector>

#include "console/backends.h"
#include "platform/file_set.h"
#include "platform/files.h"

bool writeSnapshotPng(const std::string& path, const Console& console) {
  if (console.pixels.size() != static_cast<size_t>(kPixelWidth) * kPixelHeight) return false;
  std::vector<png_byte> indexes(console.pixels.size());
  for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = console.pixels[i] & 15;
  std::vector<png_byte> colourMap;
  for (const auto& rgb : kPalette) colourMap.insert(colourMap.end(), rgb.begin(), rgb.end());

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kPixelWidth;
  image.height = kPixelHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(kPalette.size());
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, indexes.data(), 0, colourMap.data())) return false;
  Bytes png(size, '\0');
  const bool written = png_image_write_to_memory(&image, png.data(), &size, 0, indexes.data(), 0, colourMap.data());
  png_image_free(&image);
  if (!written) return false;
  png.resize(size);
  return writeFileAtomic(path, png).ok();
}
