#include "export/peelExport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/sceneState.h"
#include "export/facetNormal.h"
#include "mesh/peelMesh.h"
#include "render/frameStrips.h"
#include "render/stripOrder.h"

namespace {

// When a triangle counts as having no area: its height over its longest side
// at most this fraction of the model's size (its largest coordinate
// magnitude).
//
// Most triangles without area are off only by the rounding of a few float
// operations: two corners on a pole, and, on
// a peeled ribbon, the apex with the first point of the upper edge, which lies
// on the line from the apex to its own cone vertex. 2^-20 of the size, about
// eight units in the last place, covers them with room to spare and stays
// below the real triangles of the meshes the keys make at ordinary density.
// A real sliver thinner than that (in dense meshes the upper edge of a first
// peeled turn can hug the cone's tip so closely) goes too: it has no area
// worth drawing.
constexpr double roundingTolerance = 1.0 / (1 << 20);
// The join between two turns, from the last column of one to the first column
// of the next, is one meridian crossed twice: it has no area by construction.
// Welded, its corners are two places; left apart, as they are where they lie
// farther apart than the weld allows, they differ by the drift of the running
// longitude sum over a whole revolution, which grows with the slice count
// (still below 1e-4 of the size at a thousand slices). A join with real area
// would be a band wide, far above this bound.
constexpr double joinTolerance = 1.0 / (1 << 10);


// Where two strips of the viewer reach one point by two computations, the
// running sums leave the two a few millionths of the model's size apart,
// more with many slices (the longitude's sum drifts by up to about half a
// unit in the last place per addition): the later is welded onto the
// earlier when they lie within this share of the model's size, which covers
// that drift with room to spare and stays far below any real distance
// between neighbouring grid points. Two normals of one surface at the
// welded point become one within the same bound (taken on unit vectors).
double weldTolerance(std::int32_t bands, std::int32_t slices)
{
    return 1e-5 + double(slices + bands) / (1 << 23);
}

bool within(const Vec3& a, const Vec3& b, double tolerance)
{
    return std::fabs(double(a.x) - b.x) <= tolerance && std::fabs(double(a.y) - b.y) <= tolerance &&
           std::fabs(double(a.z) - b.z) <= tolerance;
}

// The meeting places of the strips, by grid row and column, each welded onto
// the entry that stays: the entry takes the other's position, and its normal
// too where both belong to one surface and agree. Welded, the files' surfaces
// close on shared vertices, with the viewer's shading kept where two surfaces
// meet at an edge.
//
//   rind, each face: the end of every turn (row r, column d) onto the start
//     of the next (row r+2, column 0), on the ribbon, at the seam and on the
//     fruit; the ribbon's last curve comes down on the cut ring where the
//     first intact curve starts, a point of the cone welded onto one of the
//     fruit, each keeping its normal; the last curve's end (rows 2e-1 and 2e,
//     column d) onto the bottom pole;
//   fruit body: the end of every parallel (column d) onto its start.
//
// Entries that stay never move themselves: column 0 and the pole.
void weldMeetingPoints(PeelExport& mesh, std::int32_t bands, std::int32_t slices, std::int32_t turns,
                       double size)
{
    const std::size_t columns = std::size_t(slices) + 1;
    const double tolerance = weldTolerance(bands, slices);
    const auto weld = [&](std::size_t stays, std::size_t moves, bool oneSurface) {
        if (!within(mesh.positions[moves], mesh.positions[stays], tolerance * size))
            return;
        mesh.positions[moves] = mesh.positions[stays];
        if (oneSurface && within(mesh.normals[moves], mesh.normals[stays], tolerance))
            mesh.normals[moves] = mesh.normals[stays];
    };
    const std::size_t d = std::size_t(slices), e = std::size_t(bands);
    const std::size_t rindSize = std::size_t(rindRowCount(bands)) * columns;
    for (const std::size_t base : {std::size_t(0), rindSize}) {
        const auto at = [&](std::size_t row, std::size_t column) { return base + row * columns + column; };
        for (std::size_t r = 0; r + 2 <= 2 * e; ++r)
            weld(at(r + 2, 0), at(r, d), !(turns >= 1 && r + 1 == 2 * std::size_t(turns)));
        for (const std::size_t r : {2 * e - 1, 2 * e})
            weld(at(2 * e + 1, 0), at(r, d), true);
    }
    const std::size_t fruitBase = 2 * rindSize;
    for (std::size_t i = 1; i <= e; ++i)
        weld(fruitBase + i * columns, fruitBase + i * columns + d, true);
}

bool gridHasShape(const MeshGrid& grid, std::int32_t rows, std::int32_t columns)
{
    return grid.rows && grid.rowCount == rows && grid.columnCount == columns;
}

// Cuts strips into triangles and files them under one group.
class StripCutter {
public:
    StripCutter(PeelExport& mesh, double size) : mesh_(mesh), size_(size) {}

    // A strip of pairs, rowLength pairs to a row: the quad from the last pair
    // of one row to the first of the next is a join. reversed turns every
    // triangle to its other side.
    void add(const std::vector<std::uint32_t>& strip, std::size_t rowLength, bool reversed,
             FaceGroup& group)
    {
        const std::int32_t triangles = stripTriangleCount(std::int32_t(strip.size()));
        for (std::int32_t k = 0; k < triangles; ++k) {
            const std::array<std::int32_t, 3> corners = stripTriangle(k);
            Triangle t{strip[corners[0]], strip[corners[1]], strip[corners[2]]};
            const bool join = (std::size_t(k) / 2 + 1) % rowLength == 0;
            const double tolerance = (join ? joinTolerance : roundingTolerance) * size_;
            if (reversed)
                std::swap(t[1], t[2]);
            if (isDegenerateTriangle(mesh_.positions[t[0]], mesh_.positions[t[1]],
                                     mesh_.positions[t[2]], tolerance))
                ++mesh_.droppedTriangles;
            else
                group.triangles.push_back(t);
        }
    }

private:
    PeelExport& mesh_;
    double size_;
};

}  // namespace

std::size_t PeelExport::triangleCount() const
{
    std::size_t count = 0;
    for (const FaceGroup& group : groups)
        count += group.triangles.size();
    return count;
}

bool isDegenerateTriangle(const Vec3& a, const Vec3& b, const Vec3& c, double tolerance)
{
    const Vec3d ab = difference(b, a), bc = difference(c, b), ca = difference(a, c);
    const double longest = std::max({dot(ab, ab), dot(bc, bc), dot(ca, ca)});
    if (longest == 0.0)
        return true;
    // |ab x ac| is twice the area; over the longest side it is the height.
    const Vec3d n = facetCross(a, b, c);
    return dot(n, n) <= tolerance * tolerance * longest;
}

bool gatherPeelMesh(PeelExport& mesh, std::string& error)
{
    const std::int32_t e = bandCount, d = sliceCount;
    const std::int32_t rindRows = rindRowCount(e), fruitRows = fruitRowCount(e), columns = d + 1;
    const std::string counts = std::to_string(e) + " bands and " + std::to_string(d) + " slices";
    for (const MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals})
        if (!gridHasShape(*grid, rindRows, columns)) {
            error = "the rind grids do not match " + counts;
            return false;
        }
    for (const MeshGrid* grid : {&fruitVerts, &fruitNormals})
        if (!gridHasShape(*grid, fruitRows, columns)) {
            error = "the fruit grids do not match " + counts;
            return false;
        }
    const std::size_t rindSize = std::size_t(rindRows) * std::size_t(columns);
    const std::size_t vertexCount = 2 * rindSize + std::size_t(fruitRows) * std::size_t(columns);
    if (vertexCount > std::size_t(std::numeric_limits<std::int32_t>::max())) {
        error = "the mesh of " + counts + " has more vertices than a file index can number";
        return false;
    }

    mesh = PeelExport{};
    mesh.positions.reserve(vertexCount);
    mesh.normals.reserve(vertexCount);

    // The frame mirrors the rind normals along an axis whose semi-axis is
    // negative (never with the shapes the keys make), the fruit's never.
    const Vec3 sign{radiusX >= 0.0f ? 1.0f : -1.0f, radiusY >= 0.0f ? 1.0f : -1.0f,
                    radiusZ >= 0.0f ? 1.0f : -1.0f};
    const auto addGrid = [&](const MeshGrid& verts, const MeshGrid& normals, const Vec3& s) {
        for (std::int32_t i = 0; i < verts.rowCount; ++i)
            for (std::int32_t j = 0; j < columns; ++j) {
                const Vec3& n = normals[i][j];
                mesh.positions.push_back(verts[i][j]);
                mesh.normals.push_back({s.x * n.x, s.y * n.y, s.z * n.z});
            }
    };
    addGrid(outerVerts, outerNormals, sign);
    addGrid(innerVerts, innerNormals, sign);
    addGrid(fruitVerts, fruitNormals, {1.0f, 1.0f, 1.0f});

    double size = 0.0;
    for (const Vec3& p : mesh.positions)
        size = std::max({size, std::fabs(double(p.x)), std::fabs(double(p.y)), std::fabs(double(p.z))});
    weldMeetingPoints(mesh, e, d, peeledTurns, size);

    // The frame's strips as vertex numbers, each cut into triangles as soon as
    // it ends, under the group of its pass.
    //
    // Drawn as the frame draws them, the outer rind turns its front to the
    // outside of the fruit; the inner rind is turned over to face the fruit,
    // the way its normals point. The cut faces are drawn facing the top pole:
    // right for the upper edge of a turn (even rows), turned over for its lower
    // edge (odd rows), so that each faces out of its turn. The fruit body faces
    // out as drawn.
    mesh.groups = {{"outer_rind", FramePass::outerRind, {}},
                   {"inner_rind", FramePass::innerRind, {}},
                   {"cut_edges", FramePass::oddEdges, {}},
                   {"fruit_body", FramePass::fruitBody, {}}};
    constexpr std::size_t groupOfPass[] = {0, 1, 2, 2, 3};  // in FramePass order
    const std::size_t base[] = {0, rindSize, 2 * rindSize};  // in FrameSurface order
    StripCutter cutter(mesh, size);
    std::vector<std::uint32_t> strip;
    walkFrameStrips(
        e, d, [&](FramePass, bool) { strip.clear(); },
        [&](FrameSurface surface, std::int32_t i, std::int32_t j) {
            strip.push_back(std::uint32_t(base[std::size_t(surface)] + std::size_t(i) * columns + j));
        },
        [&](FramePass pass) {
            const bool reversed = pass == FramePass::innerRind || pass == FramePass::oddEdges;
            cutter.add(strip, std::size_t(columns), reversed, mesh.groups[groupOfPass[std::size_t(pass)]]);
        });

    // Row 0 of the fruit grids repeats row 1 on the pole: the lines start at row 1.
    const std::size_t fruitBase = 2 * rindSize;
    for (std::int32_t j = 0; j < d; ++j)
        if (isSegmentLineColumn(j, d))
            for (std::int32_t i = 1; i < fruitRows - 1; ++i) {
                const std::size_t upper = fruitBase + std::size_t(i) * columns + j;
                mesh.segmentLines.push_back({std::uint32_t(upper), std::uint32_t(upper + columns)});
            }
    return true;
}
