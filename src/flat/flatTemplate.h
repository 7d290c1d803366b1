// The paper template of the peel laid flat, at true scale: what to cut, fold
// and glue, a scale bar and a caption, laid out in millimetres on one drawing
// and tiled over numbered sheets of paper. Plain geometry, no drawing
// library: the export tool draws it into SVG and PDF, the browser page its own
// way.
//
// Millimetres, x right, y down (as on a page), the drawing's top left corner
// at (0, 0). The flat shapes are seen from their printed side, the outside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flat/flatOutline.h"
#include "flat/ribbonDevelopment.h"
#include "flat/rindFlattening.h"

// How a line is drawn, and what it tells the maker.
enum class TemplateInk : std::int32_t {
    cut,      // the cutting line: a piece with its glue tab, closed
    piece,    // a piece's own outline without the tab, closed: what rolls into the cone
    fold,     // a score line: fold the glue tab here
    turn,     // where one turn of the strip ends and the next begins
    mark,     // a mark at a cut between two pieces, the same on both sides
    scale,    // the scale bar
    overlap,  // on a sheet: where the next sheet's picture starts
};

struct TemplateLine {
    TemplateInk ink = TemplateInk::cut;
    std::int32_t piece = 0;  // 1.. for cut, piece, fold, turn and mark; 0 for the rest
    bool closed = false;
    std::vector<FlatPoint> points;
};

struct TemplateText {
    FlatPoint at;           // the start of the text's baseline
    double sizeMm = 4.0;    // the letters' em
    std::string text;
};

struct FlatTemplate {
    double widthMm = 0.0, heightMm = 0.0;
    double millimetresPerUnit = 0.0;
    std::int32_t pieces = 0;
    std::vector<TemplateLine> lines;  // cut and piece lines first, piece by piece
    std::vector<TemplateText> texts;
    FlatPoint scaleBarStart;          // the bar runs 100 mm to the right from here
};

constexpr double scaleBarMm = 100.0;
constexpr double templateMarginMm = 10.0;

// The caption atop a template: the keys that made the shape and the model's
// own description (bands, slices, turns and height), then what is laid flat.
std::string templateCaption(const std::string& keys, const std::string& modelDescription, bool rind);

// The development's pieces side by side under the caption and the scale
// bar, at millimetresPerUnit.
FlatTemplate layOutRibbonTemplate(const FlatRibbon& ribbon, double millimetresPerUnit, const std::string& caption);
// The flattened rind, one piece.
FlatTemplate layOutRindTemplate(const FlatRind& rind, double millimetresPerUnit, const std::string& caption);

enum class Paper : std::int32_t { a4, letter };

struct PaperSheet {
    const char* name;
    double widthMm, heightMm;
};
PaperSheet paperSheet(Paper paper);

// One sheet: the part of the drawing it shows starts at `from` (drawing
// millimetres) and is drawn at the sheet's margin; number counts from 1.
struct TemplatePage {
    std::int32_t number = 1, row = 0, column = 0;
    FlatPoint from;
};

struct TemplateSheets {
    PaperSheet sheet{};
    double marginMm = templateMarginMm;
    double overlapMm = 0.0;  // the strip that two neighbouring sheets both show
    double areaWidthMm = 0.0, areaHeightMm = 0.0;  // what a sheet shows of the drawing
    std::int32_t rows = 1, columns = 1;
    std::vector<TemplatePage> pages;  // row by row
};

constexpr double sheetOverlapMm = 10.0;

// The drawing over as many portrait sheets as it needs: one when it fits
// within a sheet's margins, else a grid of sheets whose pictures overlap by
// sheetOverlapMm, to be trimmed at the overlap marks and taped.
TemplateSheets tileTemplate(const FlatTemplate& drawing, Paper paper);

// The lines a sheet adds to its picture: at each side that another sheet
// continues, a line where that sheet's picture starts, in the sheet's own
// printed area (millimetres from the sheet's top left corner).
std::vector<TemplateLine> overlapMarks(const TemplateSheets& sheets, const TemplatePage& page);
// The sheet's label: "sheet 2 of 6, row 1, column 2" (just "sheet 1 of 1").
std::string sheetLabel(const TemplateSheets& sheets, const TemplatePage& page);
