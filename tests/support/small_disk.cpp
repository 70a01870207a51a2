#include "support/small_disk.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

SmallDisk::SmallDisk(size_t bytes) {
  std::filesystem::create_directory(path());
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", path().c_str(), "tmpfs", 0, options.c_str()) == 0)
    mounted_ = true;
  else
    reason_ = std::string("mounting a small tmpfs was refused here (") + std::strerror(errno) + "); it needs root";
}

SmallDisk::~SmallDisk() {
  if (mounted_) ::umount2(path().c_str(), MNT_DETACH);
}

void SmallDisk::fillLeaving(size_t left) const {
  struct statvfs vfs{};
  if (::statvfs(path().c_str(), &vfs) != 0) return;
  const size_t free = static_cast<size_t>(vfs.f_bavail) * vfs.f_frsize;
  if (free <= left) return;
  std::ofstream(path() + "/.FILLER", std::ios::binary) << std::string(free - left, 'f');
}
