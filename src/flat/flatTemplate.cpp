/*
 * Lays the flat peel out as a paper template in millimetres and tiles it over sheets. Both layouts
 * start from the same head of caption and scale bar, bring their lines over from the flat shape's
 * units with one placement per piece, and grow the drawing to hold them. The cut and piece
 * outlines are then moved ahead of the other lines. Tiling needs the finished drawing's size; it
 * gives each page the point its picture starts from, and a sheet's marks and label are worked out
 * from that tiling.
 */
#include "flat/flatTemplate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double captionMm = 3.5;     // the caption's letters
constexpr double labelMm = 3.0;       // pieces' numbers and the marks' letters
constexpr double pieceGapMm = 10.0;   // between pieces side by side
constexpr double tickMm = 3.0;        // the scale bar's end ticks, each way
// 36 mm down: the scale bar's ticks end at 24.5 and the pieces' numbers stand at 34, so both keep
// clear of the pieces.
constexpr double piecesTopMm = templateMarginMm + 26.0;

// About how wide a line of text in a sans-serif face is: for the drawing's
// width, never for placing anything exactly.
double textWidth(const std::string& text, double sizeMm) { return 0.52 * sizeMm * double(text.size()); }

// The letters of the n-th cut (0: "A", 25: "Z", 26: "AA" ...).
std::string markName(std::int32_t n)
{
    std::string name;
    // There is no letter for zero, hence the shift by one at each step: 27 becomes 28, gives 'B'
    // and leaves 1, which gives 'A' in front, so "AB".
    for (++n; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}

// From the flat shape's units (y up) to the drawing's millimetres (y down).
struct Placement {
    double scale = 1.0, dx = 0.0, dy = 0.0;
    FlatPoint operator()(const FlatPoint& p) const { return {p.x * scale + dx, -p.y * scale + dy}; }
    std::vector<FlatPoint> operator()(const std::vector<FlatPoint>& points) const
    {
        std::vector<FlatPoint> placed;
        placed.reserve(points.size());
        for (const FlatPoint& p : points)
            placed.push_back((*this)(p));
        return placed;
    }
};

// The placement that puts the outline's top left corner at (left, top).
Placement placeAt(const std::vector<FlatPoint>& outline, double scale, double left, double top, double& width,
                  double& height)
{
    // The bounds start at infinity, so the outline needs at least one point. They are taken after
    // scaling and turning y over: the shape's highest point gives lowY.
    double lowX = HUGE_VAL, highX = -HUGE_VAL, lowY = HUGE_VAL, highY = -HUGE_VAL;
    for (const FlatPoint& p : outline) {
        lowX = std::min(lowX, p.x * scale), highX = std::max(highX, p.x * scale);
        lowY = std::min(lowY, -p.y * scale), highY = std::max(highY, -p.y * scale);
    }
    width = highX - lowX;
    height = highY - lowY;
    // An outline whose x starts at -2, at 10 mm a unit, has lowX -20; with left at 10 the shift is
    // 30, which puts that point at 10.
    return Placement{scale, left - lowX, top - lowY};
}

// The caption and the scale bar, atop every template.
FlatTemplate startTemplate(double millimetresPerUnit, const std::string& caption)
{
    FlatTemplate drawing;
    drawing.millimetresPerUnit = millimetresPerUnit;
    const double m = templateMarginMm;
    drawing.texts.push_back({{m, m + captionMm}, captionMm, caption});
    const double barY = m + captionMm + 8.0;
    drawing.scaleBarStart = {m, barY};
    drawing.lines.push_back({TemplateInk::scale, 0, false, {{m, barY}, {m + scaleBarMm, barY}}});
    for (const double x : {m, m + scaleBarMm})
        drawing.lines.push_back({TemplateInk::scale, 0, false, {{x, barY - tickMm}, {x, barY + tickMm}}});
    drawing.texts.push_back({{m + scaleBarMm + 3.0, barY + labelMm / 3.0}, labelMm, "100 mm"});
    // Wide enough for the longer of the caption and the bar with its label. The layouts only widen
    // this, so a narrow piece never cuts the caption short.
    drawing.widthMm = std::max(m + textWidth(caption, captionMm), m + scaleBarMm + 3.0 + textWidth("100 mm", labelMm)) + m;
    drawing.heightMm = piecesTopMm;
    return drawing;
}

// The lines that go before all others are the pieces' cut and own outlines,
// piece by piece; the rest follow.
void putOutlinesFirst(FlatTemplate& drawing)
{
    // Stable, so that each group keeps the order it was added in, piece by piece with the cut line
    // before the piece's own outline.
    std::stable_partition(drawing.lines.begin(), drawing.lines.end(), [](const TemplateLine& line) {
        return line.ink == TemplateInk::cut || line.ink == TemplateInk::piece;
    });
}

}  // namespace

std::string templateCaption(const std::string& keys, const std::string& modelDescription, bool rind)
{
    return "Zorvel Peel, keys \"" + keys + "\", " + modelDescription + ": " +
           (rind ? "the rind laid flat" : "the peeled ribbon unrolled");
}

FlatTemplate layOutRibbonTemplate(const FlatRibbon& ribbon, double millimetresPerUnit, const std::string& caption)
{
    FlatTemplate drawing = startTemplate(millimetresPerUnit, caption);
    drawing.pieces = std::int32_t(ribbon.pieces.size());
    double left = templateMarginMm;
    for (std::size_t n = 0; n < ribbon.pieces.size(); ++n) {
        const RibbonPiece& piece = ribbon.pieces[n];
        const std::int32_t number = std::int32_t(n) + 1;
        const std::vector<FlatPoint> cut = pieceOutline(ribbon, piece, true);
        double width = 0.0, height = 0.0;
        // Measured on the outline with the tab, the larger one, and used for all lines of the
        // piece, so that folds and marks stay in register with the cut.
        const Placement place = placeAt(cut, millimetresPerUnit, left, piecesTopMm, width, height);
        drawing.lines.push_back({TemplateInk::cut, number, true, place(cut)});
        drawing.lines.push_back({TemplateInk::piece, number, true, place(pieceOutline(ribbon, piece, false))});
        // The tab folds along the lower edge it hangs from.
        TemplateLine fold{TemplateInk::fold, number, false, {}};
        // The same stations at which pieceOutline puts the tab: strictly inside the piece and
        // within tabFirst to tabLast. Change both together, or the fold no longer matches the tab.
        for (std::int32_t s = std::max(piece.first + 1, ribbon.tabFirst);
             s <= std::min(piece.last - 1, ribbon.tabLast); ++s)
            fold.points.push_back(place(ribbon.lower[std::size_t(s)]));
        if (fold.points.size() > 1)
            drawing.lines.push_back(std::move(fold));
        // Where each turn begins, across the strip.
        for (std::int32_t t = 1; t < ribbon.turns; ++t) {
            const std::int32_t s = t * ribbon.slices;
            // A turn that begins right at a piece's end gets no line here: with 12 slices, a piece
            // from 5 to 24 shows the turn at 12 but not at 24.
            if (s > piece.first && s < piece.last)
                drawing.lines.push_back({TemplateInk::turn, number, false,
                                         {place(ribbon.upper[std::size_t(s)]), place(ribbon.lower[std::size_t(s)])}});
        }
        // A cut to the previous piece at the start, to the next at the end:
        // the cut's own line, and its letters beside it.
        for (const bool atStart : {true, false}) {
            if ((atStart && n == 0) || (!atStart && n + 1 == ribbon.pieces.size()))
                continue;
            // Neighbouring pieces share this station, and the cut after piece n has index n on
            // both sides: the end of the first piece and the start of the second both read "A".
            const std::int32_t s = atStart ? piece.first : piece.last;
            const FlatPoint a = place(ribbon.upper[std::size_t(s)]), b = place(ribbon.lower[std::size_t(s)]);
            drawing.lines.push_back({TemplateInk::mark, number, false, {a, b}});
            drawing.texts.push_back({{(a.x + b.x) / 2.0 + 1.0, (a.y + b.y) / 2.0}, labelMm,
                                     markName(atStart ? std::int32_t(n) - 1 : std::int32_t(n))});
        }
        drawing.texts.push_back({{left, piecesTopMm - 2.0}, labelMm, "piece " + std::to_string(number)});
        // A sliver still takes the room of its label: about 12.5 mm and the gap, so that the
        // numbers of neighbouring pieces don't run together.
        left += std::max(width, textWidth("piece 00", labelMm)) + pieceGapMm;
        drawing.heightMm = std::max(drawing.heightMm, piecesTopMm + height + templateMarginMm);
    }
    // The last piece's gap is taken back before the margin is added.
    drawing.widthMm = std::max(drawing.widthMm, left - pieceGapMm + templateMarginMm);
    putOutlinesFirst(drawing);
    return drawing;
}

FlatTemplate layOutRindTemplate(const FlatRind& rind, double millimetresPerUnit, const std::string& caption)
{
    FlatTemplate drawing = startTemplate(millimetresPerUnit, caption);
    drawing.pieces = 1;
    const std::vector<FlatPoint> outline = rind.outline();
    double width = 0.0, height = 0.0;
    const Placement place = placeAt(outline, millimetresPerUnit, templateMarginMm, piecesTopMm, width, height);
    drawing.lines.push_back({TemplateInk::cut, 1, true, place(outline)});
    // A rind has no glue tab, so both outlines are the same.
    drawing.lines.push_back({TemplateInk::piece, 1, true, place(outline)});
    const std::int32_t last = std::int32_t(rind.centre.size()) - 1;
    // Strictly between the ends: with 37 centre points and 12 slices, lines stand at 12 and 24,
    // not at 36, the last point. The step must be positive for the loop to end.
    for (std::int32_t m = rind.slices; m < last; m += rind.slices)
        drawing.lines.push_back(
            {TemplateInk::turn, 1, false, {place(rind.upper[std::size_t(m)]), place(rind.lower[std::size_t(m)])}});
    drawing.widthMm = std::max(drawing.widthMm, templateMarginMm + width + templateMarginMm);
    drawing.heightMm = piecesTopMm + height + templateMarginMm;
    putOutlinesFirst(drawing);
    return drawing;
}

PaperSheet paperSheet(Paper paper)
{
    return paper == Paper::letter ? PaperSheet{"letter", 215.9, 279.4} : PaperSheet{"a4", 210.0, 297.0};
}

TemplateSheets tileTemplate(const FlatTemplate& drawing, Paper paper)
{
    TemplateSheets sheets;
    sheets.sheet = paperSheet(paper);
    // Compared with the whole sheet, because the drawing's size already includes its margins.
    // Overlap, rows and columns keep their defaults of 0, 1 and 1.
    if (drawing.widthMm <= sheets.sheet.widthMm && drawing.heightMm <= sheets.sheet.heightMm) {
        // One sheet: the drawing brings its own margins.
        sheets.marginMm = 0.0;
        sheets.areaWidthMm = sheets.sheet.widthMm;
        sheets.areaHeightMm = sheets.sheet.heightMm;
        sheets.pages.push_back(TemplatePage{});
        return sheets;
    }
    sheets.marginMm = templateMarginMm;
    sheets.overlapMm = sheetOverlapMm;
    sheets.areaWidthMm = sheets.sheet.widthMm - 2.0 * sheets.marginMm;
    sheets.areaHeightMm = sheets.sheet.heightMm - 2.0 * sheets.marginMm;
    const double stepX = sheets.areaWidthMm - sheets.overlapMm, stepY = sheets.areaHeightMm - sheets.overlapMm;
    // Each further sheet adds only a step, the area less the overlap. On A4 the area is 190 wide
    // and the step 180: a drawing 400 wide needs 390 / 180, rounded up to 3 columns, starting at
    // 0, 180 and 360.
    sheets.columns = std::max(1, std::int32_t(std::ceil((drawing.widthMm - sheets.overlapMm) / stepX)));
    sheets.rows = std::max(1, std::int32_t(std::ceil((drawing.heightMm - sheets.overlapMm) / stepY)));
    for (std::int32_t r = 0; r < sheets.rows; ++r)
        for (std::int32_t c = 0; c < sheets.columns; ++c)
            sheets.pages.push_back({std::int32_t(sheets.pages.size()) + 1, r, c, {c * stepX, r * stepY}});
    return sheets;
}

std::vector<TemplateLine> overlapMarks(const TemplateSheets& sheets, const TemplatePage& page)
{
    std::vector<TemplateLine> marks;
    if (sheets.pages.size() < 2)
        return marks;
    const double m = sheets.marginMm, right = m + sheets.areaWidthMm, bottom = m + sheets.areaHeightMm;
    // The edge of the picture, which lies on the neighbour's mark.
    marks.push_back({TemplateInk::overlap, 0, true, {{m, m}, {right, m}, {right, bottom}, {m, bottom}}});
    // Only the right and lower sides get a line, and not in the last column or row. On A4 the
    // picture ends at 200 and the line stands at 190, one step of 180 from the left edge, just
    // where the next picture starts.
    if (page.column + 1 < sheets.columns)
        marks.push_back({TemplateInk::overlap, 0, false, {{right - sheets.overlapMm, m}, {right - sheets.overlapMm, bottom}}});
    if (page.row + 1 < sheets.rows)
        marks.push_back({TemplateInk::overlap, 0, false, {{m, bottom - sheets.overlapMm}, {right, bottom - sheets.overlapMm}}});
    return marks;
}

std::string sheetLabel(const TemplateSheets& sheets, const TemplatePage& page)
{
    std::string label = "sheet " + std::to_string(page.number) + " of " + std::to_string(sheets.pages.size());
    // Rows and columns count from 0 in the page and from 1 in print; a single sheet has no
    // neighbour to be laid on it.
    if (sheets.pages.size() > 1)
        label += ", row " + std::to_string(page.row + 1) + ", column " + std::to_string(page.column + 1) +
                 ": lay the next sheet's picture edge on the dashed line";
    return label;
}
