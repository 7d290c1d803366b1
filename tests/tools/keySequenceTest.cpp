// The key-sequence syntax of the companion tools.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include "keySequence.h"

namespace {

std::vector<KeyPress> parsed(const std::string& text)
{
    std::vector<KeyPress> keys;
    std::string error;
    EXPECT_TRUE(parseKeySequence(text, keys, error)) << error;
    return keys;
}

bool same(const std::vector<KeyPress>& a, const std::vector<KeyPress>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].special != b[i].special || a[i].code != b[i].code)
            return false;
    return true;
}

}  // namespace

TEST(KeySequenceTest, CharactersNamesAndRepeats)
{
    const struct {
        const char* text;
        std::vector<KeyPress> keys;
    } cases[] = {
        {"", {}},
        {"up", {{false, 'u'}, {false, 'p'}}},
        {" u \t p ", {{false, 'u'}, {false, 'p'}}},
        {"<Up><Left>", {{true, GLUT_KEY_UP}, {true, GLUT_KEY_LEFT}}},
        {"<Down>*2<Right>", {{true, GLUT_KEY_DOWN}, {true, GLUT_KEY_DOWN}, {true, GLUT_KEY_RIGHT}}},
        {"u*3b", {{false, 'u'}, {false, 'u'}, {false, 'u'}, {false, 'b'}}},
        {"<Space>0", {{false, ' '}, {false, '0'}}},
        {"W*1", {{false, 'W'}}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(same(parsed(c.text), c.keys)) << c.text;
    EXPECT_EQ(parsed("x*12").size(), 12u);
}

TEST(KeySequenceTest, BadSequencesAreRefusedWithAReason)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"<Escape>", "unknown key name <Escape>"},
        {"u<Up", "unclosed key name"},
        {"*3", "follows no key"},
        {"u*", "repeat count"},
        {"u*0", "repeat count"},
        {"u*100001", "repeat count"},
        {"u*99999999999999999999", "repeat count"},
        {"u\x1b", "not a printable character"},
    };
    for (const auto& c : cases) {
        std::vector<KeyPress> keys;
        std::string error;
        EXPECT_FALSE(parseKeySequence(c.text, keys, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}
