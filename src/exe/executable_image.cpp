#include "exe/executable_image.h"

#include <utility>

Result<ExecutableImage, ExecutableFault> readableExecutable(const Bytes& file) {
  ExecutableImage image;
  image.packedWith = lzexeVersion(file);
  if (image.packedWith == LzexeVersion::NotPacked) {
    image.bytes = file;
    return image;
  }
  Result<UnpackedExe, LzexeError> unpacked = unpackLzexe(file);
  if (!unpacked) return failure(ExecutableFault{image.packedWith, unpacked.error()});
  image.bytes = std::move(unpacked).value().exe;
  return image;
}
