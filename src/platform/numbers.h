// Numbers read from typed or listed text, and the one rounding rule of the
// program (a half goes to the even neighbour).
#pragma once
#include <optional>
#include <string>

// The decimal number at the start of a text (sign, digits, fraction,
// exponent); 0 when the text does not begin with one.
double leadingNumber(const std::string& text);
// Rounds to the nearest whole number, a half to the even neighbour.
double roundHalfEven(double v);

// The whole text (blanks around it allowed) as a whole number: an optional
// sign and decimal digits, nothing else. Nothing for any other text or a
// number beyond 18 digits. Typed answers are read this way; the lenient
// leadingNumber stays for the list files that saved exports rely on.
std::optional<long long> wholeNumberOf(const std::string& text);
// The whole text (blanks around it allowed) as a decimal number: an optional
// sign, digits and an optional fraction ("2", "2.5", ".5"). Nothing otherwise.
std::optional<double> decimalNumberOf(const std::string& text);
