// The key text: reading it into presses, its limits, writing presses back,
// the history kept as keys come, and the warnings for keys that do nothing.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "input/keyText.h"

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

TEST(KeyText, CharactersNamesAndRepeats)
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

TEST(KeyText, BadSequencesAreRefusedWithAReason)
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

TEST(KeyText, FormatFoldsRunsAndParsesBack)
{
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
        ASSERT_TRUE(parseKeySequence(text, back, error)) << text << ": " << error;
    }
    EXPECT_TRUE(same(parsed(formatKeySequence(eightTurnsTilted)), eightTurnsTilted));
}

TEST(KeyText, FormatSplitsRunsLongerThanTheLargestCount)
{
    const std::vector<KeyPress> keys(100002, {false, 'W'});
    EXPECT_EQ(formatKeySequence(keys), "W*100000 W*2");
    EXPECT_TRUE(same(parsed(formatKeySequence(keys)), keys));
}

// The page folds its link one key at a time: after every key the text is
// what the whole history formats to, and the length is that text's, known
// without writing it.
TEST(KeyText, HistoryFoldsKeysAsTheyCome)
{
    const std::vector<std::pair<KeyPress, const char*>> steps = {
        {{false, 'u'}, "u"},
        {{false, 'u'}, "u*2"},
        {{false, 'u'}, "u*3"},
        {{true, GLUT_KEY_DOWN}, "u*3 <Down>"},
        {{false, '<'}, "u*3 <Down>"},  // not written, but it ends the run before it
        {{true, GLUT_KEY_DOWN}, "u*3 <Down> <Down>"},
        {{false, 'p'}, "u*3 <Down> <Down> p"},
        {{false, 'p'}, "u*3 <Down> <Down> p*2"},
    };
    KeyHistory history;
    EXPECT_EQ(keyHistoryText(history), "");
    EXPECT_EQ(keyHistoryLength(history), 0u);
    for (const auto& [key, text] : steps) {
        appendKey(history, key);
        EXPECT_EQ(keyHistoryText(history), text);
        EXPECT_EQ(keyHistoryLength(history), std::string(text).size()) << text;
    }

    // A history that starts with keys it cannot write has no leading space.
    KeyHistory unwritten;
    for (const KeyPress key : {KeyPress{false, '*'}, KeyPress{false, 'f'}, KeyPress{false, 'f'}})
        appendKey(unwritten, key);
    EXPECT_EQ(keyHistoryText(unwritten), "f*2");
    EXPECT_EQ(keyHistoryLength(unwritten), 3u);

    KeyHistory longRun;
    for (int i = 0; i < 100001; ++i)
        appendKey(longRun, {false, 'N'});
    EXPECT_EQ(keyHistoryText(longRun), "N*100000 N");
    EXPECT_EQ(keyHistoryLength(longRun), 10u);
}

TEST(KeyText, LimitsAreCheckedBeforeRepeatsAreExpanded)
{
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {std::string(100001, 'p'), "100001 characters long; at most 100000"},
        {"u*100000 d*100000 u*100000 d*100000 u*100000 d*100000 u*100000 d*100000 "
         "u*100000 d*100000 p",
         "more than 1000000 keys"},
        // Thousands of repeats of the largest count: refused at the eleventh,
        // before anything near 10^9 presses is stored.
        {[] {
             std::string text;
             for (int i = 0; i < 5000; ++i)
                 text += "u*100000";
             return text;
         }(),
         "more than 1000000 keys"},
    };
    for (const auto& c : cases) {
        std::vector<KeyPress> keys;
        std::string error;
        EXPECT_FALSE(parseKeySequence(c.text, keys, error)) << c.text.substr(0, 40);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::vector<KeyPress> keys;
    std::string error;
    EXPECT_TRUE(parseKeySequence(std::string(100000, 'p'), keys, error)) << error;
    std::string million;
    for (int i = 0; i < 10; ++i)
        million += "q*100000";
    ASSERT_TRUE(parseKeySequence(million, keys, error)) << error;
    EXPECT_EQ(keys.size(), 1000000u);
}


// Keys that no state of the viewer answers are named, each as written (a
// repeat once); a digit written straight after a key, as a count without its
// '*', gets the count it may have meant.
TEST(KeyText, KeysThatDoNothingAreNamedWithAHintForAForgottenStar)
{
    const struct {
        const char* text;
        std::vector<std::string> warnings;
    } cases[] = {
        {"u*16 <Down>*20 s*6 p 012 l", {}},
        {"u16", {"'6' is no key of the viewer; did you mean u*16?"}},
        {"u10", {}},  // u, 1 and 0: keys all three
        {"a7 m", {"'7' is no key of the viewer; did you mean a*7?"}},
        {"<Up>35",
         {"'3' is no key of the viewer; did you mean <Up>*35?",
          "'5' is no key of the viewer; did you mean <Up>*35?"}},
        {"u 6", {"'6' is no key of the viewer"}},
        {"6u", {"'6' is no key of the viewer"}},
        {"u16*3", {"'6' is no key of the viewer"}},
        {"j*40 kK", {"'j' is no key of the viewer", "'k' is no key of the viewer",
                     "'K' is no key of the viewer"}},
        {"<Space>!", {"<Space> is no key of the viewer", "'!' is no key of the viewer"}},
        {"u*", {}},  // no keys at all: the parser's error says why
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysThatDoNothing(c.text), c.warnings) << c.text;
}
