// The one grammar of the tools' numeric option values.
//
//   count:  decimal digits, nothing else: no sign, point, exponent, spaces
//           ("080" is 80). Used for frame counts and picture sizes.
//   number: an optional sign, digits with an optional fraction or a
//           fraction alone ("2", "-0.25", "80.", ".5"), then an optional
//           exponent ("1e-3", "8E+1"); no spaces, no hexadecimal, no inf or
//           nan. Used for every real value: zoom, shift, angles, height.
//
// Each option checks its own range after; a value the grammar takes but no
// range can hold (past a float's range) is refused.
#pragma once

#include <string>

// A count: false unless the whole text is digits. Values past a billion
// read as a billion: beyond every limit, and still an int.
bool parseCount(const std::string& text, long& value);

// A number read as the nearest float: false unless the whole text is one
// and it is finite as a float.
bool parseNumber(const std::string& text, float& value);

// Two numbers apart by one comma ("12.5,-40").
bool parseNumberPair(const std::string& text, float& first, float& second);

// A limit as messages write it: "0.25", "16".
std::string numberText(float value);
