#include "platform/sha256.h"

#include <nettle/sha2.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string hexDigest(sha256_ctx& context) {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * sizeof digest);
  for (const uint8_t b : digest) {
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 15]);
  }
  return hex;
}

}  // namespace

std::string sha256Hex(const Bytes& message) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, message.size(), reinterpret_cast<const uint8_t*>(message.data()));
  return hexDigest(context);
}

std::optional<std::string> sha256HexOfFile(int fd) {
  sha256_ctx context;
  sha256_init(&context);
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    sha256_update(&context, static_cast<size_t>(n), buffer);
  }
  return hexDigest(context);
}
