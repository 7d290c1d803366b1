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
        if (i < text.size() && text[i] == '*') {
            const std::size_t start = ++i;
            count = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
                   count <= maxRepeat)
                count = count * 10 + (text[i++] - '0');
            if (i == start || count < 1 || count > maxRepeat) {
                error = "repeat count at position " + std::to_string(start) + " must be 1 to " +
                        std::to_string(maxRepeat);
                return false;
            }
        }
        keys.insert(keys.end(), static_cast<std::size_t>(count), key);
    }
    return true;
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
