/*
 * Checks option text character by character before converting it, so strtof only sees plain
 * decimal; a pair is split and each half goes through the single-number check.
 */
#include "numberOption.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool parseCount(const std::string& text, long& value)
{
    constexpr long ceiling = 1000000000;
    if (text.empty())
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Clamped after each digit, so further digits cannot grow it: "12345678901" reaches
        // 1234567890, becomes 1000000000 and stays there.
        value = std::min(ceiling, value * 10 + (c - '0'));
    }
    return true;
}

bool parseNumber(const std::string& text, float& value)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counts digits on both sides of the point together, so "80." and ".5" pass but "." fails.
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    if (i != text.size())
        return false;
    // Plain decimal by now, all of it read by strtof (the tools never leave
    // the "C" locale, whose point is '.').
    value = std::strtof(text.c_str(), nullptr);
    // "1e39" fits the grammar but overflows to infinity; value is already overwritten when this
    // returns false.
    return std::isfinite(value);
}

bool parseNumberPair(const std::string& text, float& first, float& second)
{
    const std::size_t comma = text.find(',');
    // Splits at the first comma, so "1,2,3" fails on "2,3", with first already set.
    return comma != std::string::npos && parseNumber(text.substr(0, comma), first) &&
           parseNumber(text.substr(comma + 1), second);
}

std::string numberText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
