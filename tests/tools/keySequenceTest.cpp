// The key-sequence syntax of the companion tools.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include "keySequence.h"

namespace {

// A refused sequence is recorded as a failure and whatever the parser left in keys comes back, so
// use this only for text that should parse.
std::vector<KeyPress> parsed(const std::string& text)
{
    std::vector<KeyPress> keys;
    std::string error;
    EXPECT_TRUE(parseKeySequence(text, keys, error)) << error;
    return keys;
}

// The special flag counts as much as the code, because the two ranges overlap: GLUT_KEY_UP and the
// letter 'e' are both 101.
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
    // All the digits belong to the count; reading only the first would give one x and then a key
    // '2'.
    EXPECT_EQ(parsed("x*12").size(), 12u);
}

TEST(KeySequenceTest, BadSequencesAreRefusedWithAReason)
{
    const struct {
        const char* text;
        // Only a part of the message, looked up with find, so the words around it may change. The
        // counts show the limits: 0 and 100001 are refused, and so is one too long for 64 bits,
        // which must not wrap round to a small value.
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

TEST(KeySequenceTest, FormatFoldsRunsAndParsesBack)
{
    // 8 + 20 + 6 = 34 key presses in three runs, one of them of a special key.
    const std::vector<KeyPress> eightTurnsTilted = [] {
        std::vector<KeyPress> keys(8, {false, 'u'});
        keys.insert(keys.end(), 20, {true, GLUT_KEY_DOWN});
        keys.insert(keys.end(), 6, {false, 's'});
        return keys;
    }();
    const struct {
        std::vector<KeyPress> keys;
        const char* text;
    } cases[] = {
        {{}, ""},
        {eightTurnsTilted, "u*8 <Down>*20 s*6"},
        // A count followed by a digit key stays two groups: "u*21" would be 21 u.
        {{{false, 'u'}, {false, 'u'}, {false, '1'}}, "u*2 1"},
        {{{false, 'u'}, {false, 'U'}, {false, ' '}, {false, ' '}, {true, GLUT_KEY_LEFT}},
         "u U <Space>*2 <Left>"},
        // Keys the syntax cannot write are left out; the viewer ignores them.
        {{{false, '<'}, {false, 'p'}, {false, '*'}, {false, '\t'}, {false, 27}, {true, 1}, {false, 'p'}},
         "p p"},
    };
    for (const auto& c : cases) {
        const std::string text = formatKeySequence(c.keys);
        EXPECT_EQ(text, c.text);
        std::vector<KeyPress> back;
        std::string error;
        // Only that the text parses is asked of each case. The one with unwritable keys cannot
        // come back whole: seven go in and two come out, and its two p's stay apart as "p p" since
        // other keys lay between them.
        ASSERT_TRUE(parseKeySequence(text, back, error)) << text << ": " << error;
    }
    EXPECT_TRUE(same(parsed(formatKeySequence(eightTurnsTilted)), eightTurnsTilted));
}

TEST(KeySequenceTest, FormatSplitsRunsLongerThanTheLargestCount)
{
    // Two more than the largest count the parser takes, so one group of 100002 would be refused on
    // reading back.
    const std::vector<KeyPress> keys(100002, {false, 'W'});
    EXPECT_EQ(formatKeySequence(keys), "W*100000 W*2");
    EXPECT_TRUE(same(parsed(formatKeySequence(keys)), keys));
}
