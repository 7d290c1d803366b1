// The WebGL device's shaders, written for the state a strip is drawn with.
//
// Each program does fixed-function GL's per-vertex work for one shape of
// that state: lighting on or off, one side or two, which of the lights that
// are on have L and H fixed (worked out on the CPU) and which sides have a
// highlight at all, smooth or flat. What varies within a shape (matrices,
// colours, directions) is left to uniforms. Written out light by light, a
// program does only the arithmetic its state needs: software renderers run
// vertex shaders on the CPU, where every operation counts.
//
// Filled strips are drawn as WebGL triangle strips of the strip's vertices,
// quad strips with each pair of vertices swapped (v1 v0 v3 v2 ...): that
// splits every quad on its v0-v3 diagonal, as the desktop's GL does (a
// triangle strip of the vertices as they come would split it on the other),
// and turns every triangle clockwise, so the device takes clockwise ones as
// front-facing for quads. A flat polygon takes the colour of its last
// vertex, which is WebGL's provoking vertex too; of a quad's two triangles,
// the second's last vertex is the quad's third corner, so with flat shading
// a quad strip's odd places are lit as the vertex before them, the quad's
// last (the previous attributes).
//
// Outlines are drawn as lines from outlineVertices.h: the shader finds the
// facing of the edge's triangle from its corners on the screen and lights
// the end for that side; an edge whose side is not drawn as lines is moved
// outside the view.
#pragma once

#include <cstdint>
#include <string>

#include "device.h"

// The shape of a program. Every member is set, so that keys compare by
// their bytes.
struct ProgramKey {
    std::uint8_t outline;      // lines from outline vertices, else filled triangle strips
    std::uint8_t lighting;
    std::uint8_t twoSided;     // lit, with the back's own colours
    std::uint8_t localViewer;
    std::uint8_t flat;         // flat shading (filled strips)
    std::uint8_t flatQuads;    // and a quad strip: odd places lit as the place before
    std::uint8_t frontSpecular, backSpecular;
    std::int32_t lightCount;
    std::uint32_t fixedTowards, fixedHalfway;  // bit i: light i's L, H
};

ProgramKey programKey(const StripShading& shading, bool outline);

// The attribute locations of the filled programs and of the outline ones.
enum FillAttribute : std::uint32_t { fillPosition, fillNormalOrColour, fillPreviousPosition, fillPreviousNormal };
enum OutlineAttribute : std::uint32_t {
    outlineCorner0,  // this end
    outlineCorner1,
    outlineCorner2,
    outlineNormalOrColour,
    outlineLitCorner,
};

std::string vertexShaderSource(const ProgramKey& key);
std::string fragmentShaderSource(const ProgramKey& key);
