// zorvel-peel-export: the mesh the viewer would draw after a run of keys,
// written as a Wavefront OBJ or a binary PLY file for other 3-D programs.
//
// It builds the first mesh as the viewer does, presses the keys through the
// viewer's own key handlers and writes the faces of the frame's strips. It
// draws nothing: the few keys that draw a frame draw it into the no-op GL of
// glStubs.cpp.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/heapTuning.h"
#include "app/meshRoom.h"
#include "app/sceneState.h"
#include "commandLine.h"
#include "toolReplay.h"
#include "mesh/peelMesh.h"
#include "meshFiles.h"
#include "outputFile.h"
#include "peelExport.h"

namespace {

constexpr const char* programName = "zorvel-peel-export";

constexpr const char* usageText =
    "Usage: zorvel-peel-export [--keys SEQ] [--output PATH] [--format obj|ply]\n"
    "\n"
    "Writes the mesh the Zorvel Peel window shows after the keys SEQ: the rind's\n"
    "outer and inner faces, its cut edges and the fruit body, as triangles with\n"
    "a unit normal at every vertex.\n"
    "\n"
    "  --keys SEQ       keys as pressed in the viewer (default: none). Every\n"
    "                   character is one key; <Up> <Down> <Left> <Right> <Space>\n"
    "                   name the keys without one; KEY*N presses a key N times;\n"
    "                   whitespace only separates. Example: \"u*5 N\"\n"
    "  --output PATH    file to write (default: zorvel-peel.obj, or\n"
    "                   zorvel-peel.ply with --format ply)\n"
    "  --format FORMAT  obj (Wavefront OBJ, text, one group per surface) or ply\n"
    "                   (binary little-endian PLY); without it, taken from the\n"
    "                   extension of PATH\n"
    "  --help           show this text\n"
    "\n"
    "Triangles without area (at the poles, where one turn of the rind meets the\n"
    "next) are left out; their number is reported on standard error.\n"
    "\n"
    "Exit status: 0 done, 1 the mesh could not be made or written, 2 a wrong\n"
    "option or value. A failed run leaves no file behind.\n";

enum class Format { unset, obj, ply };

struct ExportOptions {
    std::string keys;
    std::string output;  // empty: the default name for the format
    Format format = Format::unset;
    bool help = false;
};

int fail(int status, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    return status;
}

bool parseFormat(const std::string& text, Format& format)
{
    if (text == "obj")
        format = Format::obj;
    else if (text == "ply")
        format = Format::ply;
    else
        return false;
    return true;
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
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        std::string name, value;
        if (!readOption(argc, argv, i, {"--keys", "--output", "--format"}, name, value, error))
            return false;

        if (name == "--keys") {
            options.keys = value;
        } else if (name == "--output") {
            if (value.empty() || value.back() == '/') {
                error = "--output must name a file, not '" + value + "'";
                return false;
            }
            options.output = value;
        } else if (!parseFormat(value, options.format)) {
            error = "--format wants obj or ply, not '" + value + "'";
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
            error = "cannot tell the format from the name '" + options.output +
                    "': give --format obj or --format ply";
            return false;
        }
    }
    if (options.output.empty())
        options.output = options.format == Format::ply ? "zorvel-peel.ply" : "zorvel-peel.obj";
    return true;
}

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

    PeelExport mesh;
    if (!gatherPeelMesh(mesh, error))
        return fail(runFailure, error);
    const bool ply = options.format == Format::ply;
    const auto write = [&](std::FILE* file) {
        return ply ? writePly(file, mesh) : writeObj(file, mesh);
    };
    if (!writeOutput(options.output, write, error))
        return fail(runFailure, error);

    std::fprintf(stderr,
                 "%s: wrote %s (%s): %zu vertices, %zu triangles; %zu triangles without area "
                 "left out\n",
                 programName, outputName(options.output).c_str(), describeScene().c_str(),
                 mesh.positions.size(), mesh.triangleCount(), mesh.droppedTriangles);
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
    if (options.help) {
        std::fputs(usageText, stdout);
        return 0;
    }
    // A directory is refused as what it is, before its name is read for a
    // format.
    if (!options.output.empty() && !checkOutputTarget(options.output, error))
        return fail(runFailure, error);
    if (!settleFormat(options, error))
        return fail(usageFailure, error);
    std::vector<KeyPress> keys;
    if (!parseKeySequence(options.keys, keys, error))
        return fail(usageFailure, "--keys: " + error);

    try {
        return exportMesh(options, keys);
    } catch (const std::bad_alloc&) {
        // Keys can ask for a mesh far larger than memory ("N*100000").
        return fail(runFailure, "out of memory");
    }
}
