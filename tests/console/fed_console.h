// A console whose keys come from a list, for testing the screen model and
// the prompts without any window.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"

namespace fed {

class FedBackend : public ConsoleBackend {
 public:
  explicit FedBackend(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  std::string pollKey(Console&) override {
    if (pos_ >= keys_.size()) {
      ADD_FAILURE() << "the console asked for more keys than were given";
      return "\r";
    }
    return keys_[pos_++];
  }
  size_t keysLeft() const { return keys_.size() - pos_; }

 private:
  std::vector<std::string> keys_;
  size_t pos_ = 0;
};

inline std::string extendedKey(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// Keys that type the text and press Enter.
inline std::vector<std::string> typing(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.push_back(std::string(1, c));
  keys.push_back("\r");
  return keys;
}

// Sets up a cleared console fed with the keys.
inline void feed(Console& console, std::vector<std::string> keys) {
  clearScreen(console);
  console.backend = std::make_unique<FedBackend>(std::move(keys));
}

}  // namespace fed
