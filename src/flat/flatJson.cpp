/*
 * Turns ribbons, rinds and template drawings into compact JSON by appending to a single string.
 * The small writers at the top each add one value, and key adds a member's name with the comma it
 * needs, so the exported functions read as a run of key and value pairs. Braces, brackets and the
 * commas between array elements are put in by hand, so every key must be followed by exactly one
 * value and every opened bracket closed in order.
 */
#include "flat/flatJson.h"

#include <cmath>
#include <cstdio>

namespace {

void number(std::string& out, double value)
{
    // JSON has no form for infinities or NaN, and printing one would make the whole text
    // unreadable to a parser.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[40];
    // Nine significant digits: a third becomes 0.333333333, and a whole number such as 12 comes
    // out as plain 12, which lets counts and indices use the same writer.
    std::snprintf(text, sizeof text, "%.9g", value);
    out += text;
}

// Writes each point as a pair, so (1, 2) and (3.5, 4) give [[1,2],[3.5,4]], and an empty list
// gives [].
void points(std::string& out, const std::vector<FlatPoint>& list)
{
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        out += i ? ",[" : "[";
        number(out, list[i].x);
        out += ',';
        number(out, list[i].y);
        out += ']';
    }
    out += ']';
}

void numbers(std::string& out, const std::vector<double>& list)
{
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += ',';
        number(out, list[i]);
    }
    out += ']';
}

void key(std::string& out, const char* name)
{
    // Only an object just opened ends in a brace of this kind; after any value the last character
    // is something else, a string's being its closing quote. The string must not be empty here,
    // and the name is written without escaping, so it has to be plain.
    if (out.back() != '{')
        out += ',';
    out += '"';
    out += name;
    out += "\":";
}

void text(std::string& out, const std::string& value)
{
    out += '"';
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void lines(std::string& out, const std::vector<TemplateLine>& list)
{
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The fresh brace is what makes the first key of each element leave out its comma.
        out += i ? ",{" : "{";
        key(out, "ink");
        text(out, inkName(list[i].ink));
        key(out, "piece");
        number(out, list[i].piece);
        key(out, "closed");
        out += list[i].closed ? "true" : "false";
        key(out, "points");
        points(out, list[i].points);
        out += '}';
    }
    out += ']';
}

}  // namespace

const char* inkName(TemplateInk ink)
{
    switch (ink) {
    case TemplateInk::cut:
        return "cut";
    case TemplateInk::piece:
        return "piece";
    case TemplateInk::fold:
        return "fold";
    case TemplateInk::turn:
        return "turn";
    case TemplateInk::mark:
        return "mark";
    case TemplateInk::scale:
        return "scale";
    case TemplateInk::overlap:
        return "overlap";
    }
    // Reached only by a value that matches no enumerator; text then writes an empty string, and
    // the JSON stays well formed.
    return "";
}

std::string flatRibbonJson(const FlatRibbon& ribbon)
{
    std::string out = "{";
    key(out, "turns");
    number(out, ribbon.turns);
    key(out, "slices");
    number(out, ribbon.slices);
    key(out, "turnAngle");
    number(out, ribbon.turnAngle);
    key(out, "slantLength");
    number(out, ribbon.slantLength);
    key(out, "upper");
    points(out, ribbon.upper);
    key(out, "lower");
    points(out, ribbon.lower);
    key(out, "tabFirst");
    number(out, ribbon.tabFirst);
    key(out, "tabLast");
    number(out, ribbon.tabLast);
    key(out, "tab");
    std::vector<FlatPoint> tab;
    // Both ends are included, and the copy starts again from 0: with tabFirst 3 and tabLast 5 the
    // array has three points, the first being ribbon.tab[3]. The reader needs tabFirst to place
    // them. When tabLast is below tabFirst the array is empty.
    for (std::int32_t s = ribbon.tabFirst; s <= ribbon.tabLast; ++s)
        tab.push_back(ribbon.tab[std::size_t(s)]);
    points(out, tab);
    key(out, "pieces");
    out += '[';
    for (std::size_t i = 0; i < ribbon.pieces.size(); ++i) {
        out += i ? ",{" : "{";
        key(out, "first");
        number(out, ribbon.pieces[i].first);
        key(out, "last");
        number(out, ribbon.pieces[i].last);
        key(out, "cut");
        // The same piece is written twice, as pieceOutline gives it with its flag set and then
        // without.
        points(out, pieceOutline(ribbon, ribbon.pieces[i], true));
        key(out, "outline");
        points(out, pieceOutline(ribbon, ribbon.pieces[i], false));
        out += '}';
    }
    // Closes the pieces array and then the ribbon's object.
    out += "]}";
    return out;
}

std::string flatRindJson(const FlatRind& rind)
{
    std::string out = "{";
    key(out, "bands");
    number(out, rind.bands);
    key(out, "slices");
    number(out, rind.slices);
    key(out, "firstTurn");
    number(out, rind.firstTurn);
    key(out, "length");
    // Length and area are worked out from the rind at this point, while the other members are
    // copied from its fields.
    number(out, rind.length());
    key(out, "area");
    number(out, outlineArea(rind.outline()));
    key(out, "centre");
    points(out, rind.centre);
    key(out, "upper");
    points(out, rind.upper);
    key(out, "lower");
    points(out, rind.lower);
    key(out, "width");
    numbers(out, rind.width);
    key(out, "arcLength");
    numbers(out, rind.arcLength);
    out += '}';
    return out;
}

std::string templateJson(const FlatTemplate& drawing, const TemplateSheets& sheets)
{
    std::string out = "{";
    key(out, "widthMm");
    number(out, drawing.widthMm);
    key(out, "heightMm");
    number(out, drawing.heightMm);
    key(out, "millimetresPerUnit");
    number(out, drawing.millimetresPerUnit);
    key(out, "pieces");
    number(out, drawing.pieces);
    key(out, "scaleBarMm");
    number(out, scaleBarMm);
    key(out, "scaleBarStart");
    // A lone point goes through the list writer, so it arrives as an array holding one pair,
    // [[x,y]]. The same holds for each text's at and each page's from.
    points(out, {drawing.scaleBarStart});
    key(out, "lines");
    lines(out, drawing.lines);
    key(out, "texts");
    out += '[';
    for (std::size_t i = 0; i < drawing.texts.size(); ++i) {
        out += i ? ",{" : "{";
        key(out, "at");
        points(out, {drawing.texts[i].at});
        key(out, "sizeMm");
        number(out, drawing.texts[i].sizeMm);
        key(out, "text");
        text(out, drawing.texts[i].text);
        out += '}';
    }
    out += ']';
    key(out, "sheet");
    // From here to the end the keys belong to this inner object, so widthMm and heightMm name the
    // sheet's size and do not clash with the drawing's own.
    out += '{';
    key(out, "name");
    text(out, sheets.sheet.name);
    key(out, "widthMm");
    number(out, sheets.sheet.widthMm);
    key(out, "heightMm");
    number(out, sheets.sheet.heightMm);
    key(out, "marginMm");
    number(out, sheets.marginMm);
    key(out, "overlapMm");
    number(out, sheets.overlapMm);
    key(out, "areaWidthMm");
    number(out, sheets.areaWidthMm);
    key(out, "areaHeightMm");
    number(out, sheets.areaHeightMm);
    key(out, "rows");
    number(out, sheets.rows);
    key(out, "columns");
    number(out, sheets.columns);
    key(out, "pages");
    out += '[';
    for (std::size_t i = 0; i < sheets.pages.size(); ++i) {
        const TemplatePage& page = sheets.pages[i];
        out += i ? ",{" : "{";
        key(out, "number");
        number(out, page.number);
        key(out, "row");
        number(out, page.row);
        key(out, "column");
        number(out, page.column);
        key(out, "from");
        points(out, {page.from});
        key(out, "label");
        // Label and marks come from the functions the PDF writer calls, so both describe the same
        // sheets. The label is given even for a single page, where the PDF leaves it out.
        text(out, sheetLabel(sheets, page));
        key(out, "marks");
        lines(out, overlapMarks(sheets, page));
        out += '}';
    }
    // Closes the pages, the sheet and the whole object, in that order.
    out += "]}}";
    return out;
}
