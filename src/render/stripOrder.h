// How GL reads a strip of vertices, given as positions in the strip
// (0, 1, 2, ...): the triangles it fills, the polygons whose edges it outlines
// and the vertex whose colour a flat-shaded polygon takes. The browser's GL
// layer draws strips with it and the export tool cuts the frame's strips into
// triangles with it, so both see the triangles the desktop draws.
//
//   triangle strip  v0 v1 v2 v3 v4 ..   triangles (v0,v1,v2) (v2,v1,v3) (v2,v3,v4) ..
//                                       every other one turned back, so that all
//                                       keep the first one's side up
//   quad strip      v0 v1 v2 v3 ..      quads (v0,v1,v3,v2) (v2,v3,v5,v4) ..,
//                                       each filled as two triangles split along its
//                                       v0-v3 diagonal, the one the desktop's GL
//                                       driver fills it by: on a smooth quad the
//                                       diagonal decides how the corner colours blend
//
// A flat polygon takes the colour of its last vertex: v(k+2) for triangle k,
// v(2m+3) for quad m.
#pragma once

#include <array>
#include <cstdint>

// Triangles in a triangle strip of count vertices.
constexpr std::int32_t stripTriangleCount(std::int32_t count) { return count > 2 ? count - 2 : 0; }

// Triangle k, counted from 0, with the corners in the order that decides its
// facing.
constexpr std::array<std::int32_t, 3> stripTriangle(std::int32_t k)
{
    if (k % 2 == 0)
        return {k, k + 1, k + 2};
    return {k + 1, k, k + 2};
}

constexpr std::int32_t stripTriangleProvokingVertex(std::int32_t k) { return k + 2; }

// Quads in a quad strip of count vertices; a last unpaired vertex is unused.
constexpr std::int32_t quadStripQuadCount(std::int32_t count) { return count >= 4 ? count / 2 - 1 : 0; }

// Quad m, counted from 0, its corners in order round the polygon: its
// outline, and the order that decides its facing.
constexpr std::array<std::int32_t, 4> quadStripQuad(std::int32_t m)
{
    return {2 * m, 2 * m + 1, 2 * m + 3, 2 * m + 2};
}

// The two triangles that fill quad m, both on the diagonal v(2m)-v(2m+3).
constexpr std::array<std::array<std::int32_t, 3>, 2> quadStripTriangles(std::int32_t m)
{
    return {{{2 * m + 2, 2 * m, 2 * m + 3}, {2 * m, 2 * m + 1, 2 * m + 3}}};
}

constexpr std::int32_t quadStripProvokingVertex(std::int32_t m) { return 2 * m + 3; }
