// The peel laid flat, for the page to draw: the ribbon's development and the
// rind's flattening of the mesh on screen, and the paper template's lines at
// true scale, as JSON text made by the export tool's own code (src/flat), so
// that the page's flat view and its SVG and PDF hold the tool's geometry.
// The page draws and writes them itself; there is no cairo in the module.
//
// Each function returns a string that stays valid until the next call of
// any of them: {"error": "..."} when there is nothing to lay flat (no turn
// peeled, for the ribbon), the height is out of range or the shape cannot be
// made at a scale (a fruit too thin to print), or the geometry (see
// src/flat/flatJson.h).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "app/sceneState.h"
#include "export/printSolid.h"
#include "flat/flatJson.h"
#include "flat/flatTemplate.h"
#include "flat/ribbonDevelopment.h"
#include "flat/rindFlattening.h"
#include "memory/meshRoom.h"
#include "memory/processMemory.h"
#include "mesh/peelMesh.h"

extern "C" const char* pageKeySequence();

namespace {

std::string flatText;  // the last string handed to the page

const char* errorText(const std::string& error)
{
    flatText = "{\"error\":\"";
    for (const char c : error)
        if (c == '"' || c == '\\')
            flatText += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) >= 0x20)
            flatText += c;
    flatText += "\"}";
    return flatText.c_str();
}

// The template of the ribbon or of the rind at the scale of the printed
// model heightMm tall, on sheets of A4 or Letter.
const char* templatePaths(float heightMm, int paperLetter, bool rind)
{
    if (!(heightMm >= minPrintHeightMm && heightMm <= maxPrintHeightMm))
        return errorText("the height must be from " + std::to_string(int(minPrintHeightMm)) + " to " +
                         std::to_string(int(maxPrintHeightMm)) + " mm");
    // The solid for printing gives the scale; it is made only with room to
    // spare, as the page's files for printing are.
    const std::int64_t needed = drawingBytes(exportDrawing, gridEntries(bandCount, sliceCount));
    if (processMemoryRoom(needed) < needed)
        return errorText("the page has too little memory left to lay this mesh flat at a scale");
    std::string error;
    FlatRibbon ribbon;
    FlatRind flatRind;
    if (rind ? !flattenRind(flatRind, radiusX, radiusY, radiusZ, bandCount, sliceCount, error)
             : !developRibbon(ribbon, error))
        return errorText(error);
    PrintSolid solid;
    if (!buildPrintSolid(solid, heightMm, error))
        return errorText(error);
    const std::string caption = templateCaption(pageKeySequence(), printDescription(solid), rind);
    const FlatTemplate drawing = rind ? layOutRindTemplate(flatRind, solid.millimetresPerUnit, caption)
                                      : layOutRibbonTemplate(ribbon, solid.millimetresPerUnit, caption);
    flatText = templateJson(drawing, tileTemplate(drawing, paperLetter ? Paper::letter : Paper::a4));
    return flatText.c_str();
}

}  // namespace

extern "C" {

// The ribbon unrolled from its cone, in the viewer's units, the tip at the
// origin, y up.
EMSCRIPTEN_KEEPALIVE const char* pageFlatRibbon()
{
    FlatRibbon ribbon;
    std::string error;
    if (!developRibbon(ribbon, error))
        return errorText(error);
    flatText = flatRibbonJson(ribbon);
    return flatText.c_str();
}

// The whole rind laid flat along its spiral, in the viewer's units, y up.
EMSCRIPTEN_KEEPALIVE const char* pageFlatRind()
{
    FlatRind rind;
    std::string error;
    if (!flattenRind(rind, radiusX, radiusY, radiusZ, bandCount, sliceCount, error))
        return errorText(error);
    flatText = flatRindJson(rind);
    return flatText.c_str();
}

// The ribbon's template in millimetres, y down, with its sheets (paperLetter
// 1: Letter, else A4), as `zorvel-peel-export --format svg|pdf` lays it out.
EMSCRIPTEN_KEEPALIVE const char* pageTemplatePaths(float heightMm, int paperLetter)
{
    return templatePaths(heightMm, paperLetter, false);
}

// The same for the rind laid flat (`--flat rind`).
EMSCRIPTEN_KEEPALIVE const char* pageRindTemplatePaths(float heightMm, int paperLetter)
{
    return templatePaths(heightMm, paperLetter, true);
}

}  // extern "C"
