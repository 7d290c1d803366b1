/*
 * Converts between key sequence text and lists of key presses, and reports written keys that the
 * viewer does not answer. Reading has one scanner, which records each key with its count and its
 * place in the text; parsing then expands the counts, while the warnings use the places to quote
 * the text. Writing folds presses into runs held in a KeyHistory: finished runs are already text,
 * and the last run stays open as a key and a count until the text is asked for. Both directions
 * share one table of key names, so a name that is written can be read back.
 */
#include "input/keyText.h"

#include <GL/glut.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iterator>

#include "input/viewerKeys.h"

namespace {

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

namespace {

// A key as written in the text: text[start, end) names it, and it is
// pressed count times (the "*N" after it, if any, ends at countEnd).
struct WrittenKey {
    KeyPress key;
    long count;
    // For "u*12" at the start of the text these are 0, 1 and 4. Without a count, countEnd equals
    // end.
    std::size_t start, end, countEnd;
};

// The keys of text as written, with the same errors and limits as
// parseKeySequence.
bool parseWrittenKeys(const std::string& text, std::vector<WrittenKey>& written, std::string& error)
{
    written.clear();
    if (text.size() > static_cast<std::size_t>(maxSequenceLength)) {
        error = "the sequence is " + std::to_string(text.size()) + " characters long; at most " +
                std::to_string(maxSequenceLength) + " are accepted";
        return false;
    }
    long presses = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // The character functions of <cctype> are undefined for negative values, which a plain
        // char above 127 can be.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        KeyPress key{false, c};
        if (c == '<') {
            const std::size_t close = text.find('>', i);
            if (close == std::string::npos) {
                error = "unclosed key name at position " + std::to_string(i + 1);
                return false;
            }
            // The name is compared exactly, case included, so "<up>" and "<>" are both unknown.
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
            // A '*' gets here when whitespace parts it from its key, as in "u *3", or when it
            // follows a finished count, as in "u*2*3".
            error = "'*' at position " + std::to_string(i + 1) + " follows no key";
            return false;
        } else if (!std::isprint(c)) {
            error = "key code " + std::to_string(c) + " at position " + std::to_string(i + 1) +
                    " is not a printable character";
            return false;
        } else {
            ++i;
        }
        const std::size_t end = i;

        long count = 1;
        if (i < text.size() && text[i] == '*') {
            const std::size_t countStart = ++i;
            count = 0;
            // Stopping once the count passes the limit keeps it at 1000009 or less, so a long row
            // of digits cannot overflow. Digits right after '*' belong to the count: "u*21" is 21
            // presses of u, and "u*2 1" is two of u and one of 1.
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
                   count <= maxRepeatCount)
                count = count * 10 + (text[i++] - '0');
            if (i == countStart || count < 1 || count > maxRepeatCount) {
                error = "repeat count at position " + std::to_string(countStart) + " must be 1 to " +
                        std::to_string(maxRepeatCount);
                return false;
            }
        }
        // presses never exceeds maxKeyPresses, so the subtraction cannot go negative. Ten keys
        // with "*100000" reach the limit exactly, and one more press is refused.
        if (count > maxKeyPresses - presses) {
            error = "the sequence presses more than " + std::to_string(maxKeyPresses) +
                    " keys (repeats counted)";
            return false;
        }
        presses += count;
        written.push_back({key, count, start, end, i});
    }
    return true;
}

// "; did you mean u*16?" for a digit key k among digits written straight
// after a key, as a count without its '*' would be ("u16"); else "".
std::string countHint(const std::string& text, const std::vector<WrittenKey>& written, std::size_t k)
{
    // A digit alone, with no count of its own; keys j and j + 1 with
    // nothing between them.
    const auto bareDigit = [&](std::size_t j) {
        return written[j].countEnd == written[j].start + 1 &&
               std::isdigit(static_cast<unsigned char>(text[written[j].start]));
    };
    // Reads the entry after j, so both loops below check the bounds before they call it.
    const auto adjacent = [&](std::size_t j) { return written[j].countEnd == written[j + 1].start; };
    if (!bareDigit(k))
        return "";
    // Widens from k to the whole row of touching digits. In "u16" either digit gives first = 1 and
    // last = 2, and the key before them is u, hence "u*16".
    std::size_t first = k, last = k;
    while (first > 0 && adjacent(first - 1) && bareDigit(first - 1))
        --first;
    while (last + 1 < written.size() && adjacent(last) && bareDigit(last + 1))
        ++last;
    // Digits that open the text or follow a gap, as in "u 16", were not meant as a count for a
    // key.
    if (first == 0 || !adjacent(first - 1))
        return "";
    const WrittenKey& key = written[first - 1];
    return "; did you mean " + text.substr(key.start, key.countEnd - key.start) + "*" +
           text.substr(written[first].start, written[last].countEnd - written[first].start) + "?";
}

}  // namespace

bool parseKeySequence(const std::string& text, std::vector<KeyPress>& keys, std::string& error)
{
    keys.clear();
    std::vector<WrittenKey> written;
    if (!parseWrittenKeys(text, written, error))
        return false;
    for (const WrittenKey& w : written)
        keys.insert(keys.end(), static_cast<std::size_t>(w.count), w.key);
    return true;
}

bool isViewerKey(const KeyPress& key)
{
    // The two kinds of code overlap, so the flag must choose the table: GLUT_KEY_LEFT is 100,
    // which is also the character 'd'.
    if (key.special)
        return std::find(std::begin(viewerSpecialKeys), std::end(viewerSpecialKeys), key.code) !=
               std::end(viewerSpecialKeys);
    return std::find(std::begin(viewerCharacterKeys), std::end(viewerCharacterKeys), key.code) !=
           std::end(viewerCharacterKeys);
}

std::vector<std::string> keysThatDoNothing(const std::string& text)
{
    std::vector<std::string> warnings;
    std::vector<WrittenKey> written;
    std::string error;
    if (!parseWrittenKeys(text, written, error))
        return warnings;
    for (std::size_t k = 0; k < written.size(); ++k) {
        const WrittenKey& w = written[k];
        if (isViewerKey(w.key))
            continue;
        // Stops at end, not countEnd, so "6*3" is reported as '6'.
        const std::string name = text.substr(w.start, w.end - w.start);
        std::string warning = (name.size() == 1 ? "'" + name + "'" : name) + " is no key of the viewer";
        warning += countHint(text, written, k);
        warnings.push_back(warning);
    }
    return warnings;
}

namespace {

// How a key is written, or an empty string when it cannot be.
std::string keyText(const KeyPress& key)
{
    // The names come first because the space bar would fail the whitespace test below; here it
    // becomes "<Space>".
    for (const KeyName& entry : keyNames)
        if (entry.key.special == key.special && entry.key.code == key.code)
            return "<" + std::string(entry.name) + ">";
    // The range is checked before the cast, which would otherwise wrap code 373 to 117, the letter
    // u.
    if (key.special || key.code < 0 || key.code > 255)
        return "";
    const unsigned char c = static_cast<unsigned char>(key.code);
    if (!std::isprint(c) || std::isspace(c) || c == '<' || c == '*')
        return "";
    return std::string(1, static_cast<char>(c));
}

// The last run as it is written, or "" when the syntax cannot write its key.
std::string runText(const KeyHistory& history)
{
    if (history.runLength == 0)
        return "";
    std::string text = keyText(history.runKey);
    if (!text.empty() && history.runLength > 1)
        text += "*" + std::to_string(history.runLength);
    return text;
}

void appendRun(std::string& text, const std::string& run)
{
    if (run.empty())
        return;
    // Without the space, "u*2" followed by the key 1 would read back as "u*21".
    if (!text.empty())
        text += ' ';
    text += run;
}

}  // namespace

void appendKey(KeyHistory& history, const KeyPress& key)
{
    // A run is split where it would pass the largest count the parser accepts.
    if (history.runLength > 0 && history.runLength < maxRepeatCount &&
        key.special == history.runKey.special && key.code == history.runKey.code) {
        ++history.runLength;
        return;
    }
    // Before the first key the run is empty and this adds nothing. After 100000 presses of u, the
    // next one moves "u*100000" into written and starts a run of 1.
    appendRun(history.written, runText(history));
    // A key that cannot be written still becomes the run, so it parts its neighbours: u, Escape, u
    // gives "u u", not "u*2".
    history.runKey = key;
    history.runLength = 1;
}

std::string keyHistoryText(const KeyHistory& history)
{
    // Works on a copy, so the last run stays open and later presses can still extend it.
    std::string text = history.written;
    appendRun(text, runText(history));
    return text;
}

std::size_t keyHistoryLength(const KeyHistory& history)
{
    const std::size_t run = runText(history).size();
    // Must match appendRun, whose separator is the 1 added here: "u*12" and "<Down>*3" give 4 + 8
    // + 1 = 13.
    return history.written.size() + run + (run > 0 && !history.written.empty() ? 1 : 0);
}

std::string formatKeySequence(const std::vector<KeyPress>& keys)
{
    KeyHistory history;
    for (const KeyPress& key : keys)
        appendKey(history, key);
    return keyHistoryText(history);
}
