// The bytes and numbers every model file is written with: words in
// little-endian order whatever the machine's own, a float's bits, and a float
// as the shortest decimal text that reads back as the same float.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void appendLittleEndian16(std::vector<unsigned char>& out, std::uint16_t value);
void appendLittleEndian32(std::vector<unsigned char>& out, std::uint32_t value);

// The float's IEEE 754 bits as a word.
std::uint32_t floatBits(float value);

// The float's bits, little-endian: a binary file's float.
void appendFloat(std::vector<unsigned char>& out, float value);

// The text of the fewest significant digits that reads back (strtof, a
// JSON or XML reader) as value itself, the nearest to it when several do:
// 0.2f is "0.2", not "0.200000003". Fixed or with an exponent, whichever is
// shorter, the fixed one on a tie: 1e-05, 0.00012, 100, 1e+07. The same
// float gives the same text in every build.
std::string shortestDecimal(float value);

// The same text found through printf and strtof, for the libraries without
// std::to_chars for floats (the browser build's); shortestDecimal is
// std::to_chars where the library has it.
std::string printedShortestDecimal(float value);

// Text onto the end of a file's bytes.
void appendText(std::vector<unsigned char>& out, const std::string& text);
