// The paper template of the peel laid flat (src/flat/flatTemplate.h) as an
// SVG or a PDF file, drawn through Debian's cairo (libcairo2-dev).
//
// SVG: the whole drawing on one canvas at true size, its user unit the
// millimetre (width and height in mm, the viewBox in mm), for cutting
// machines, plotters and scripts. cairo's SVG surface writes no ids, so the
// file is finished here: the pieces' cutting lines and own outlines are the
// first lines drawn, each as one closed path in a stroke colour that nothing
// else uses, and in the order drawn the N-th cutting line's <path> is given
// id="cut-N" and the N-th outline's id="ribbon-N". The file is refused
// rather than written if cairo's output does not hold exactly one such path
// for each.
//
// PDF: the drawing tiled over sheets of A4 or Letter (tileTemplate), one
// page per sheet, with each sheet's label and overlap marks; each sheet
// holds only the stretches of the lines that come near its picture.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "flat/flatTemplate.h"

// Sheets a PDF template is tiled over at most: the whole rind of a fine mesh
// laid flat at a large height would take thousands.
constexpr std::size_t maxTemplateSheets = 1000;

std::vector<unsigned char> encodeTemplateSvg(const FlatTemplate& drawing, std::string& error);
std::vector<unsigned char> encodeTemplatePdf(const FlatTemplate& drawing, const TemplateSheets& sheets,
                                             std::string& error);

// Gives back the caches cairo and fontconfig keep for the rest of the
// process once a text has been drawn (its fonts), so that a leak checker
// at the end of a run sees the program's own blocks alone. For the end of a
// run: no template may be drawn after it.
void releaseTemplateLibraries();
