#include "export/fileBytes.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The float's decimal in scientific notation, digits (no point) times ten to
// exponent, the first digit the units: "d.ddde±XX" as printf writes it.
std::string scientificText(const std::string& digits, int exponent)
{
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1)
        text += "." + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + tail;
}

// The same decimal without an exponent. A whole number is written with all
// the float's own digits: no text without a point is shorter, and of those of
// its length the float itself is the nearest (2^27 is 134217728, not
// 134217730).
std::string fixedText(const std::string& digits, int exponent, float magnitude)
{
    const int count = int(digits.size());
    if (exponent < 0)
        return "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    if (count <= exponent + 1) {
        char text[48];
        std::snprintf(text, sizeof text, "%.0f", double(magnitude));
        return text;
    }
    return digits.substr(0, std::size_t(exponent) + 1) + "." + digits.substr(std::size_t(exponent) + 1);
}

bool readsBack(const std::string& digits, int exponent, float value)
{
    return std::strtof(scientificText(digits, exponent).c_str(), nullptr) == value;
}

// digits, a whole number of digits.size() digits, one up or one down in its
// last place; the exponent follows when the count of digits would change
// (999 up is 100 with the exponent one higher, 100 down 999 one lower).
void stepLastDigit(std::string& digits, int& exponent, bool up)
{
    std::size_t k = digits.size();
    while (k-- > 0) {
        char& d = digits[k];
        if (up ? d != '9' : d != '0') {
            d = char(d + (up ? 1 : -1));
            break;
        }
        d = up ? '0' : '9';
    }
    if (up && k == std::size_t(-1)) {
        digits = "1" + digits.substr(1);
        ++exponent;
    } else if (!up && digits[0] == '0') {
        digits = digits.substr(1) + "9";
        --exponent;
    }
}

}  // namespace

void appendLittleEndian16(std::vector<unsigned char>& out, std::uint16_t value)
{
    out.push_back(static_cast<unsigned char>(value & 0xff));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void appendLittleEndian32(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xff));
}

std::uint32_t floatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void appendFloat(std::vector<unsigned char>& out, float value) { appendLittleEndian32(out, floatBits(value)); }

std::string printedShortestDecimal(float value)
{
    if (std::isnan(value))
        return "nan";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value))
        return sign + "inf";
    if (value == 0.0f)
        return sign + "0";
    const float magnitude = std::fabs(value);
    // For each count of digits, printf's correctly rounded decimal, the
    // nearest of that many digits; where it misses, the one on value's other
    // side (below a power of two the floats lie twice as close, so that one
    // may read back when the nearer does not). printf and strtof are exact in
    // every C library this builds with; nine digits always read back.
    // A normal float's steps are finer than any decimal of six digits, so the
    // nearest of six digits is one of fewer, with zeros after it, whenever one
    // of those reads back: the search starts there.
    std::string digits;
    int exponent = 0;
    for (int count = magnitude >= FLT_MIN ? 6 : 1; count <= 9; ++count) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*e", count - 1, double(magnitude));
        const char* e = std::strchr(text, 'e');
        digits = std::string(1, text[0]) + (count > 1 ? std::string(text + 2, std::size_t(e - (text + 2))) : std::string());
        exponent = std::atoi(e + 1);
        if (readsBack(digits, exponent, magnitude))
            break;
        std::string other = digits;
        int otherExponent = exponent;
        stepLastDigit(other, otherExponent, std::strtod(text, nullptr) < double(magnitude));
        if (readsBack(other, otherExponent, magnitude)) {
            digits = other;
            exponent = otherExponent;
            break;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // Written without an exponent unless that is longer.
    const std::string fixed = fixedText(digits, exponent, magnitude), scientific = scientificText(digits, exponent);
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

std::string shortestDecimal(float value)
{
#if defined(__cpp_lib_to_chars)
    // The standard library's own search, where it has one for floats: the
    // same text, found many times faster.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
#else
    return printedShortestDecimal(value);
#endif
}

void appendText(std::vector<unsigned char>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}
