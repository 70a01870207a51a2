// A folder on a file system of its own with little room: a tmpfs of the
// given size mounted inside a scratch folder. Mounting needs root; where it
// is refused, mounted() is false and reason() says why.
#pragma once
#include <string>

#include "support/program_run.h"

class SmallDisk {
 public:
  explicit SmallDisk(size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  // The scratch folder; the small disk is its folder "DISK".
  const ScratchFolder& dir() const { return dir_; }
  std::string path() const { return dir_.file("DISK"); }
  // Fills the disk with a file of its own until only about `left` bytes are free.
  void fillLeaving(size_t left) const;

 private:
  ScratchFolder dir_;
  bool mounted_ = false;
  std::string reason_;
};
