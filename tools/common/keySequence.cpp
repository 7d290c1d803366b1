/*
 * Turns key text into a list of presses, turns such a list back into text, and feeds a list to the
 * viewer's handlers. Parser and formatter share one table of named keys and one repeat limit, so
 * the text written here stays within what the parser accepts. Repeats are expanded while parsing:
 * the list holds one entry per press, and the formatter has to find the runs again.
 */
#include "keySequence.h"

#include <GL/glut.h>

#include <cctype>
#include <cstddef>

#include "input/keyboard.h"
#include "input/specialKey.h"

namespace {

constexpr long maxRepeat = 100000;

struct KeyName {
    const char* name;
    KeyPress key;
};

constexpr KeyName keyNames[] = {
    {"Up", {true, GLUT_KEY_UP}},       {"Down", {true, GLUT_KEY_DOWN}},
    {"Left", {true, GLUT_KEY_LEFT}},   {"Right", {true, GLUT_KEY_RIGHT}},
    {"Space", {false, ' '}},
};

}  // namespace

bool parseKeySequence(const std::string& text, std::vector<KeyPress>& keys, std::string& error)
{
    keys.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        KeyPress key{false, c};
        if (c == '<') {
            const std::size_t close = text.find('>', i);
            if (close == std::string::npos) {
                error = "unclosed key name at position " + std::to_string(i + 1);
                return false;
            }
            const std::string name = text.substr(i + 1, close - i - 1);
            bool known = false;
            for (const KeyName& entry : keyNames)
                if (name == entry.name) {
                    key = entry.key;
                    known = true;
                }
            if (!known) {
                error = "unknown key name <" + name + "> (known: <Up> <Down> <Left> <Right> <Space>)";
                return false;
            }
            i = close + 1;
        } else if (c == '*') {
            error = "'*' at position " + std::to_string(i + 1) + " follows no key";
            return false;
        } else if (!std::isprint(c)) {
            error = "key code " + std::to_string(c) + " at position " + std::to_string(i + 1) +
                    " is not a printable character";
            return false;
        } else {
            ++i;
        }

        long count = 1;
        // The '*' must touch its key: in "u *3" the space ends the key, and the next pass rejects
        // the '*'.
        if (i < text.size() && text[i] == '*') {
            const std::size_t start = ++i;
            count = 0;
            // Stopping once count passes maxRepeat keeps it at 1000009 or less, so a long string
            // of digits cannot overflow it.
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
                   count <= maxRepeat)
                count = count * 10 + (text[i++] - '0');
            if (i == start || count < 1 || count > maxRepeat) {
                // start is the index just after the '*', which equals the 1-based position of the
                // '*' itself.
                error = "repeat count at position " + std::to_string(start) + " must be 1 to " +
                        std::to_string(maxRepeat);
                return false;
            }
        }
        keys.insert(keys.end(), static_cast<std::size_t>(count), key);
    }
    return true;
}

namespace {

// How a key is written, or an empty string when it cannot be.
std::string keyText(const KeyPress& key)
{
    // The table comes first so that the space bar is written as <Space> before the whitespace test
    // below refuses it.
    for (const KeyName& entry : keyNames)
        if (entry.key.special == key.special && entry.key.code == key.code)
            return "<" + std::string(entry.name) + ">";
    if (key.special || key.code < 0 || key.code > 255)
        return "";
    const unsigned char c = static_cast<unsigned char>(key.code);
    if (!std::isprint(c) || std::isspace(c) || c == '<' || c == '*')
        return "";
    return std::string(1, static_cast<char>(c));
}

}  // namespace

std::string formatKeySequence(const std::vector<KeyPress>& keys)
{
    std::string text;
    std::size_t i = 0;
    while (i < keys.size()) {
        const std::string name = keyText(keys[i]);
        std::size_t run = 1;
        // The cap splits long runs: 250000 presses of u become "u*100000 u*100000 u*50000".
        while (i + run < keys.size() && run < static_cast<std::size_t>(maxRepeat) &&
               keys[i + run].special == keys[i].special && keys[i + run].code == keys[i].code)
            ++run;
        i += run;
        // i has already moved past the run, so keys that cannot be written are dropped without
        // stalling the loop.
        if (name.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += name;
        if (run > 1)
            text += "*" + std::to_string(run);
    }
    return text;
}

void replayKeys(const std::vector<KeyPress>& keys)
{
    for (const KeyPress& key : keys) {
        if (key.special)
            specialKey(key.code, 0, 0);
        else
            keyboard(static_cast<unsigned char>(key.code), 0, 0);
    }
}
