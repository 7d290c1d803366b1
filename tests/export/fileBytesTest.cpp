// The model files' words and numbers: little-endian whatever the machine,
// and the shortest decimal of a float, the printf search (the browser
// build's) held to the standard library's std::to_chars float by float.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "export/fileBytes.h"

namespace {

TEST(FileBytes, WordsAreLittleEndian)
{
    std::vector<unsigned char> out;
    appendLittleEndian16(out, 0x1234);
    appendLittleEndian32(out, 0x89abcdefu);
    appendFloat(out, 1.0f);  // 0x3f800000
    appendFloat(out, -2.5f);  // 0xc0200000
    EXPECT_EQ(out, (std::vector<unsigned char>{0x34, 0x12, 0xef, 0xcd, 0xab, 0x89, 0x00, 0x00, 0x80, 0x3f,
                                               0x00, 0x00, 0x20, 0xc0}));
    EXPECT_EQ(floatBits(0.15625f), 0x3e200000u);
}

TEST(FileBytes, ShortestDecimalsOfKnownFloats)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.2f, "0.2"},
        {1.0f / 3.0f, "0.33333334"},
        {-1.5f, "-1.5"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {100.0f, "100"},
        {0.00012f, "0.00012"},  // as long as 1.2e-04: written without the exponent
        {0.0001f, "1e-04"},
        {1e-5f, "1e-05"},
        {1e7f, "1e+07"},
        {134217728.0f, "134217728"},  // 2^27: the float's own digits, not 134217730
        {FLT_MAX, "3.4028235e+38"},
        {std::nextafter(0.0f, 1.0f), "1e-45"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printedShortestDecimal(c.value), c.text);
        EXPECT_EQ(shortestDecimal(c.value), c.text);
    }
}

// The text std::to_chars gives, which is the shortest that reads back and
// the nearest of those.
std::string libraryText(float value)
{
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

void expectLibraryText(float value)
{
    const std::string text = printedShortestDecimal(value);
    ASSERT_EQ(text, libraryText(value)) << std::hexfloat << value;
    ASSERT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
}

TEST(FileBytes, PrintedSearchIsTheLibrarysShortestDecimal)
{
    // Either side of every power of two (the floats below one lie twice as
    // close as those above), the model's range densely, then any bits.
    for (int e = -149; e <= 127; ++e) {
        const float power = std::ldexp(1.0f, e);
        for (const float v : {power, std::nextafter(power, 0.0f), std::nextafter(power, HUGE_VALF)}) {
            expectLibraryText(v);
            expectLibraryText(-v);
        }
    }
    std::mt19937 random(20270104);
    std::uniform_real_distribution<float> model(-4.0f, 4.0f);
    for (int k = 0; k < 200000; ++k)
        expectLibraryText(model(random));
    for (int k = 0; k < 200000; ++k) {
        const std::uint32_t bits = random();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            expectLibraryText(v);
    }
}

}  // namespace
