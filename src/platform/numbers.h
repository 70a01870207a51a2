// Numbers read from typed or listed text, and the one rounding rule of the
// program (a half goes to the even neighbour).
#pragma once
#include <string>

// The decimal number at the start of a text (sign, digits, fraction,
// exponent); 0 when the text does not begin with one.
double leadingNumber(const std::string& text);
// Rounds to the nearest whole number, a half to the even neighbour.
double roundHalfEven(double v);
