// zorvel-peel-export: the mesh the viewer would draw after a run of keys,
// written for other 3-D programs as a Wavefront OBJ with its material file, a
// binary PLY with a colour per vertex, or glTF 2.0 (.glb or .gltf) with its
// materials; or for a 3-D printer as closed solids, a binary STL or a 3MF
// with the parts' colours; or, laid flat, as a paper template to cut out
// and roll up, SVG or PDF (src/flat/, drawn through cairo).
//
// It builds the first mesh as the viewer does, presses the keys through the
// viewer's own key handlers and writes the faces of the frame's strips. It
// draws nothing: the few keys that draw a frame draw it into the no-op GL of
// glStubs.cpp.
#include <cstdio>
#include <string>
#include <vector>

#include "memory/heapTuning.h"
#include "memory/meshRoom.h"
#include "app/sceneState.h"
#include "commandLine.h"
#include "toolReplay.h"
#include "export/gltfModel.h"
#include "export/indexedSurfaces.h"
#include "export/meshSummary.h"
#include "export/objFile.h"
#include "export/peelExport.h"
#include "export/plyFile.h"
#include "export/printSolid.h"
#include "export/stlFile.h"
#include "export/threeMfFile.h"
#if ZORVEL_TEMPLATE_FILES
#include "export/templateFile.h"
#include "flat/flatTemplate.h"
#include "flat/ribbonDevelopment.h"
#include "flat/rindFlattening.h"
#endif
#include "numberOption.h"
#include "objMaterialFile.h"
#include "outputFile.h"
#include "toolOpening.h"

const char* const programName = "zorvel-peel-export";

namespace {

constexpr const char* usageText =
    "Usage: zorvel-peel-export [--keys SEQ] [--output PATH]\n"
    "                          [--format obj|ply|glb|gltf|stl|3mf|svg|pdf]\n"
    "                          [--height-mm H] [--flat ribbon|rind] [--paper a4|letter]\n"
    "\n"
    "Writes the mesh the Zorvel Peel window shows after the keys SEQ: the rind's\n"
    "outer and inner faces, its cut edges and the fruit body, as triangles with\n"
    "a unit normal at every vertex, with the viewer's materials.\n"
    "\n"
    "  --keys SEQ       keys as pressed in the viewer (default: none). Every\n"
    "                   character is one key; <Up> <Down> <Left> <Right> <Space>\n"
    "                   name the keys without one; KEY*N presses a key N times;\n"
    "                   whitespace only separates. Example: \"u*5 N\"\n"
    "  --output PATH    file to write (default: zorvel-peel.obj, or\n"
    "                   zorvel-peel.FORMAT with --format); an OBJ file's\n"
    "                   materials go beside it, in PATH with the extension .mtl\n"
    "  --format FORMAT  obj (Wavefront OBJ, text, one group per surface, and its\n"
    "                   material file), ply (binary little-endian PLY, a colour\n"
    "                   per vertex), glb (glTF 2.0, binary), gltf (glTF 2.0,\n"
    "                   text), or for printing: stl (binary STL, every part in\n"
    "                   one file) or 3mf (one object per part, with its\n"
    "                   colours); or laid flat as a paper template: svg (one\n"
    "                   drawing in millimetres) or pdf (tiled over sheets); without\n"
    "                   it, taken from the extension of PATH\n"
    "  --height-mm H    stl, 3mf, svg and pdf: the model's height in millimetres,\n"
    "                   from 1 to 10000 (default: 80); a template is at the scale\n"
    "                   of the printed model of that height\n"
    "  --flat WHAT      svg and pdf: ribbon (the peeled turns unrolled from their\n"
    "                   cone, to cut, roll and glue; the default) or rind (the\n"
    "                   whole strip laid flat along its spiral)\n"
    "  --paper SIZE     pdf: a4 (the default) or letter, the sheets the template\n"
    "                   is tiled over\n"
    "  --help           show this text\n"
    "  --version        show the version of Zorvel Peel\n"
    "\n"
    "Triangles without area (at the poles, where one turn of the rind meets the\n"
    "next) are left out; their number is reported on standard error. For\n"
    "printing, the rind is given its thickness and every part (the peeled\n"
    "ribbon, the rind still on the fruit, the fruit body) is a closed solid.\n"
    "\n"
    "Exit status: 0 done, 1 the mesh could not be made or written, 2 a wrong\n"
    "option or value. A failed run leaves no file behind.\n";

enum class Format { unset, obj, ply, glb, gltf, stl, threeMf, svg, pdf };

// The formats by name, which is also the extension of their files.
constexpr struct {
    const char* name;
    Format format;
} formatNames[] = {{"obj", Format::obj}, {"ply", Format::ply},  {"glb", Format::glb},
                   {"gltf", Format::gltf}, {"stl", Format::stl}, {"3mf", Format::threeMf},
#if ZORVEL_TEMPLATE_FILES
                   {"svg", Format::svg},   {"pdf", Format::pdf}
#endif
};

// The formats' names for messages: "obj, ply, ... or pdf".
const std::string formatList =
#if ZORVEL_TEMPLATE_FILES
    "obj, ply, glb, gltf, stl, 3mf, svg or pdf";
#else
    "obj, ply, glb, gltf, stl or 3mf";
#endif

bool isPrintFormat(Format format) { return format == Format::stl || format == Format::threeMf; }
bool isTemplateFormat(Format format) { return format == Format::svg || format == Format::pdf; }

enum class FlatPart { ribbon, rind };

struct ExportOptions {
    std::string keys;
    std::string output;  // empty: the default name for the format
    Format format = Format::unset;
    float heightMm = defaultPrintHeightMm;
    bool heightGiven = false;
    FlatPart flat = FlatPart::ribbon;
    bool flatGiven = false;
    bool letter = false;  // --paper letter
    bool paperGiven = false;
    OpeningFlags opening;  // --help, --version
};

bool parseFormat(const std::string& text, Format& format)
{
    for (const auto& entry : formatNames)
        if (text == entry.name) {
            format = entry.format;
            return true;
        }
    return false;
}

// A height in millimetres, the whole word a number within the printable range.
bool parseHeight(const std::string& text, float& heightMm)
{
    return parseNumber(text, heightMm) && heightMm >= minPrintHeightMm && heightMm <= maxPrintHeightMm;
}

const char* formatName(Format format)
{
    for (const auto& entry : formatNames)
        if (entry.format == format)
            return entry.name;
    return "";
}

// The format an extension names, in either case; unset for any other.
Format formatOfPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return Format::unset;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    Format format = Format::unset;
    parseFormat(extension, format);
    return format;
}

bool parseOptions(int argc, char** argv, ExportOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        if (readOpeningFlag(argv[i], options.opening))
            continue;
        std::string name, value;
        if (!readOption(argc, argv, i, {"--keys", "--output", "--format", "--height-mm", "--flat", "--paper"}, name, value,
                        error))
            return false;

        if (name == "--keys") {
            options.keys = value;
        } else if (name == "--output") {
            if (!readOutputPath(value, options.output, error))
                return false;
        } else if (name == "--height-mm") {
            if (!parseHeight(value, options.heightMm)) {
                error = "--height-mm wants a height in millimetres from " + std::to_string(int(minPrintHeightMm)) +
                        " to " + std::to_string(int(maxPrintHeightMm)) + ", not '" + value + "'";
                return false;
            }
            options.heightGiven = true;
        } else if (name == "--flat") {
            if (value != "ribbon" && value != "rind") {
                error = "--flat wants ribbon or rind, not '" + value + "'";
                return false;
            }
            options.flat = value == "rind" ? FlatPart::rind : FlatPart::ribbon;
            options.flatGiven = true;
        } else if (name == "--paper") {
            if (value != "a4" && value != "letter") {
                error = "--paper wants a4 or letter, not '" + value + "'";
                return false;
            }
            options.letter = value == "letter";
            options.paperGiven = true;
        } else if (!parseFormat(value, options.format)) {
            error = "--format wants " + formatList + ", not '" + value + "'";
            return false;
        }
    }
    return true;
}

// The format named by --format, or else by the extension of --output; and
// the default name when --output is not given.
bool settleFormat(ExportOptions& options, std::string& error)
{
    if (options.format == Format::unset) {
        options.format = options.output.empty() ? Format::obj : formatOfPath(options.output);
        if (options.format == Format::unset) {
            error = "cannot tell the format from the name '" + options.output + "': give --format " + formatList;
            return false;
        }
    }
    if (options.heightGiven && !isPrintFormat(options.format) && !isTemplateFormat(options.format)) {
        error = std::string("--height-mm is for the printing formats, stl and 3mf, and the templates, svg "
                            "and pdf, not ") +
                formatName(options.format);
        return false;
    }
    if (options.flatGiven && !isTemplateFormat(options.format)) {
        error = std::string("--flat is for the templates, svg and pdf, not ") + formatName(options.format);
        return false;
    }
    if (options.paperGiven && options.format != Format::pdf) {
        error = std::string("--paper is for the tiled template, pdf, not ") + formatName(options.format);
        return false;
    }
    if (options.output.empty())
        options.output = std::string("zorvel-peel.") + formatName(options.format);
    return true;
}

// A file made in memory, staged to be put in place.
bool stageBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error)
{
    return stageOutput(
        path, [&](std::FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); },
        error);
}

// The OBJ and its material file, staged together so that both are put in
// place or neither. The OBJ, by far the longer to write, goes first: an
// interrupt while it is written leaves neither. A stream (standard output, a
// FIFO, a device) takes the OBJ alone: there is no folder beside it for the
// material file.
bool stageObj(const ExportOptions& options, const PeelExport& mesh, std::string& error)
{
    if (isStreamOutput(options.output)) {
        std::fprintf(stderr, "%s: no material file beside %s: the OBJ goes without one\n",
                     programName, outputName(options.output).c_str());
        return stageBytes(options.output, encodeObj(mesh, ""), error);
    }
    // An interrupt must not leave the OBJ without the material file it names.
    placeNoOutputOnInterrupt();
    const std::string materials = materialPathFor(options.output);
    // As checked before the work, again, now that the files are written.
    if (checkObjMaterialFile(options.output, materials, error) != 0)
        return false;
    const std::size_t slash = materials.rfind('/');
    const std::string materialsName = slash == std::string::npos ? materials : materials.substr(slash + 1);
    // The material file first, so that it is also put in place first: an OBJ
    // in place always finds the material file it names.
    return stageBytes(materials, encodeMtl(mesh), error) &&
           stageBytes(options.output, encodeObj(mesh, materialsName), error);
}

// The closed solids of the mesh built, as STL or 3MF.
int exportSolid(const ExportOptions& options)
{
    std::string error;
    PrintSolid solid;
    if (!buildPrintSolid(solid, options.heightMm, error))
        return fail(runFailure, error);
    const std::string description = printDescription(solid);
    const std::vector<unsigned char> bytes =
        options.format == Format::stl ? encodeStl(solid, description) : encode3mf(solid, description);
    if (bytes.empty())
        return fail(runFailure, "the 3MF file would be larger than 4 GiB");
    if (!placeOutputs(stageBytes(options.output, bytes, error), error))
        return fail(runFailure, error);

    std::string parts;
    for (const SolidPart& part : solid.parts)
        parts += std::string(parts.empty() ? "" : ", ") + part.name + " " + std::to_string(part.triangles.size());
    std::fprintf(stderr, "%s: wrote %s (%s): %zu closed solids, %zu triangles (%s)\n", programName,
                 outputName(options.output).c_str(), description.c_str(), solid.parts.size(),
                 solid.triangleCount(), parts.c_str());
    return 0;
}

#if ZORVEL_TEMPLATE_FILES
// The peel laid flat, as a template at the scale of the printed model of
// the height asked for: the solid for printing is built for its scale.
int exportTemplate(const ExportOptions& options)
{
    std::string error;
    FlatRibbon ribbon;
    FlatRind rind;
    if (options.flat == FlatPart::ribbon ? !developRibbon(ribbon, error)
                                         : !flattenRind(rind, radiusX, radiusY, radiusZ, bandCount, sliceCount, error))
        return fail(runFailure, error);
    PrintSolid solid;
    if (!buildPrintSolid(solid, options.heightMm, error))
        return fail(runFailure, error);
    const std::string caption =
        templateCaption(options.keys, printDescription(solid), options.flat == FlatPart::rind);
    const FlatTemplate drawing = options.flat == FlatPart::ribbon
                                     ? layOutRibbonTemplate(ribbon, solid.millimetresPerUnit, caption)
                                     : layOutRindTemplate(rind, solid.millimetresPerUnit, caption);
    const TemplateSheets sheets = tileTemplate(drawing, options.letter ? Paper::letter : Paper::a4);
    const std::vector<unsigned char> bytes = options.format == Format::svg
                                                 ? encodeTemplateSvg(drawing, error)
                                                 : encodeTemplatePdf(drawing, sheets, error);
    releaseTemplateLibraries();
    if (bytes.empty())
        return fail(runFailure, error);
    if (!placeOutputs(stageBytes(options.output, bytes, error), error))
        return fail(runFailure, error);
    char size[96];
    std::snprintf(size, sizeof size, "%.0f x %.0f mm", drawing.widthMm, drawing.heightMm);
    std::string layout = std::to_string(drawing.pieces) + (drawing.pieces == 1 ? " piece, " : " pieces, ") + size;
    if (options.format == Format::pdf)
        layout += ", " + std::to_string(sheets.pages.size()) + " " + sheets.sheet.name +
                  (sheets.pages.size() == 1 ? " sheet" : " sheets");
    std::fprintf(stderr, "%s: wrote %s (%s): %s: %s\n", programName, outputName(options.output).c_str(),
                 printDescription(solid).c_str(),
                 options.flat == FlatPart::ribbon ? "the peeled ribbon unrolled" : "the rind laid flat",
                 layout.c_str());
    return 0;
}
#endif

int exportMesh(const ExportOptions& options, const std::vector<KeyPress>& keys)
{
    // The keys checked, then the viewer's first mesh and the keys, as in the
    // viewer, each build only if the mesh and the arrays made of it fit.
    drawingMemory = exportDrawing;
    std::string error;
    KeysWork work{};
    if (const int status = checkKeysUpFront(keys, work, error))
        return fail(status, error);
    if (const int status = buildMeshAndReplayKeys(keys, error))
        return fail(status, error);

    if (isPrintFormat(options.format))
        return exportSolid(options);
#if ZORVEL_TEMPLATE_FILES
    if (isTemplateFormat(options.format))
        return exportTemplate(options);
#endif

    PeelExport mesh;
    if (!gatherPeelMesh(mesh, error))
        return fail(runFailure, error);

    // PLY gives every vertex its surface's colour, so each surface has
    // vertices of its own; glTF stores every vertex once.
    IndexedPeel peel;
    std::vector<unsigned char> gltf;
    bool staged = false;
    switch (options.format) {
    case Format::obj:
        staged = stageObj(options, mesh, error);
        break;
    case Format::ply:
        peel = indexPeelMesh(mesh, VertexLists::perSurface);
        staged = stageBytes(options.output, encodePly(peel), error);
        break;
    case Format::glb:
    case Format::gltf:
        peel = indexPeelMesh(mesh, VertexLists::shared);
        gltf = encodeGltf(peel, options.format == Format::glb ? GltfForm::binary : GltfForm::text);
        staged = stageBytes(options.output, gltf, error);
        break;
    case Format::stl:
    case Format::threeMf:  // made by exportSolid
    case Format::svg:      // made by exportTemplate
    case Format::pdf:
    case Format::unset:
        break;
    }
    if (!placeOutputs(staged, error))
        return fail(runFailure, error);

    std::string counts;
    if (options.format == Format::obj)
        counts = std::to_string(mesh.positions.size()) + " vertices";
    else
        counts = std::to_string(peel.faceVertexCount()) + " vertices (" +
                 std::to_string(mesh.positions.size()) + " in the OBJ)";
    counts += ", " + std::to_string(mesh.triangleCount()) + " triangles";
    if (options.format == Format::glb || options.format == Format::gltf)
        counts += ", " + std::to_string(mesh.segmentLines.size()) + " line segments";
    std::string written = outputName(options.output);
    if (options.format == Format::obj && !isStreamOutput(options.output))
        written += " and " + outputName(materialPathFor(options.output));
    std::fprintf(stderr, "%s: wrote %s (%s): %s; %zu triangles without area left out\n", programName,
                 written.c_str(), meshSummary().c_str(), counts.c_str(), mesh.droppedTriangles);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    keepFreedHeapMemory();

    ExportOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error))
        return fail(usageFailure, error);
    if (answerOpening(options.opening, usageText))
        return 0;
    // A directory is refused as what it is, before its name is read for a
    // format.
    if (!options.output.empty() && !checkOutputTarget(options.output, error))
        return fail(runFailure, error);
    if (!settleFormat(options, error))
        return fail(usageFailure, error);
    if (options.format == Format::obj && !isStreamOutput(options.output))
        if (const int status = checkObjMaterialFile(options.output, materialPathFor(options.output), error))
            return fail(status, error);
    std::vector<KeyPress> keys;
    if (!readToolKeys(programName, options.keys, keys, error))
        return fail(usageFailure, "--keys: " + error);

    return runOutOfMemoryGuarded([&] { return exportMesh(options, keys); });
}
