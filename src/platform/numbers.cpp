#include "platform/numbers.h"

#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdlib>

double leadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t j = i;
  if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
  const size_t digitsStart = j;
  while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
  size_t digits = j - digitsStart;
  if (j < text.size() && text[j] == '.') {
    ++j;
    const size_t f = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    digits += j - f;
  }
  if (digits == 0) return 0.0;
  if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
    size_t k = j + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
      while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
      j = k;
    }
  }
  const double v = std::strtod(text.substr(i, j - i).c_str(), nullptr);
  return std::isfinite(v) ? v : 0.0;
}

double roundHalfEven(double v) {
  const int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(v);
  std::fesetround(old);
  return r;
}

namespace {

// The text without the blanks and tabs around it.
std::string trimmedText(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<long long> wholeNumberOf(const std::string& text) {
  const std::string t = trimmedText(text);
  size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  const size_t digits = t.size() - i;
  if (digits == 0 || digits > 18) return std::nullopt;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    v = v * 10 + (t[i] - '0');
  }
  return t[0] == '-' ? -v : v;
}

std::optional<double> decimalNumberOf(const std::string& text) {
  const std::string t = trimmedText(text);
  size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  size_t digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] == '.' && !point) {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(t[i]))) {
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || digits > 30) return std::nullopt;
  return std::strtod(t.c_str(), nullptr);
}
