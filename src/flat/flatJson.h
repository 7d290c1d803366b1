// The peel laid flat as JSON text, for drawing it elsewhere (the browser
// page) and for reading it back in tests: numbers with nine significant
// digits, points as [x, y] pairs.
#pragma once

#include <string>

#include "flat/flatTemplate.h"
#include "flat/ribbonDevelopment.h"
#include "flat/rindFlattening.h"

// {"turns", "slices", "turnAngle", "slantLength", "upper": [[x, y] ...],
//  "lower", "tab" (its stations tabFirst..tabLast), "tabFirst", "tabLast",
//  "pieces": [{"first", "last", "cut": [...], "outline": [...]}]}, in the
//  viewer's units, y up, the tip at the origin.
std::string flatRibbonJson(const FlatRibbon& ribbon);

// {"bands", "slices", "firstTurn", "length", "area", "centre", "upper",
//  "lower", "width", "arcLength"}, in the viewer's units, y up.
std::string flatRindJson(const FlatRind& rind);

// {"widthMm", "heightMm", "millimetresPerUnit", "pieces", "scaleBarMm",
//  "scaleBarStart", "lines": [{"ink", "piece", "closed", "points"}],
//  "texts": [{"at", "sizeMm", "text"}], "sheet": {"name", "widthMm",
//  "heightMm", "marginMm", "overlapMm", "areaWidthMm", "areaHeightMm",
//  "rows", "columns", "pages": [{"number", "row", "column", "from",
//  "label", "marks": [lines]}]}}: the template in millimetres, y down.
std::string templateJson(const FlatTemplate& drawing, const TemplateSheets& sheets);

// The name of an ink as the JSON gives it: "cut", "piece", "fold", ...
const char* inkName(TemplateInk ink);
