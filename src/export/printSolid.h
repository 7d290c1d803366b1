// The peel as closed solids for a 3-D printer, built from the grids the
// viewer draws, for the export tool's STL and 3MF files and the page's
// "download for printing" alike.
//
// Three parts, each one closed surface (a 2-manifold without border), wound
// counter-clockwise seen from outside, with no facet without area:
//
//   peeled_ribbon   the turns standing on the cone (only once a turn is peeled)
//   rind_on_fruit   the turns still lying on the fruit
//   fruit_body      the fruit under the rind
//
// The viewer draws the rind as sheets: an outer face, an inner face on a
// second, smaller cone or ellipsoid, and cut edges between them. The solids
// keep the outer face as the viewer has it, point for point, and give it the
// rind's real thickness: the inside is the outside mapped by the scaling that
// takes the fruit's ellipsoid to the inner one (semi-axes less the thickness),
// which takes the cone touching the fruit to the cone touching the inner
// ellipsoid. On the fruit that is the viewer's inner face; on the ribbon it
// replaces the viewer's inner cone, which sits lower than the thickness and
// would cross the neighbouring turns. The border of each sheet is closed by a
// wall from the outside to the inside. With nothing peeled the rind is a
// hollow shell: its outside and its inside are two closed surfaces.
//
// Where a strip of the viewer has no area the solid takes none: the poles
// and the apex are one point each, and the ribbon's upper edge, which hugs
// the apex at first (every point of it lies on the line from its own cone
// vertex to the apex), starts where it has left the apex by a 4096th of the
// model's height.
//
// The parts never pass through each other and share no point, so that tools
// that count the parts of a file by shared edges see three. At the seam the
// ribbon's last turn lies over the rind's upper edge, the same curve on the
// fruit, and comes down onto it at the cut ring: its lower edge stands
// printSeamGap off toward the turn's upper edge, and the wall under that
// edge is split along the diagonals of the rind's edge wall beneath, so that
// each of its facets is the rind's lifted (with the other diagonal the two
// walls would be the two sides of one twisted quad on a fruit not round, and
// cross). The ribbon's end, the step from its upper edge down to the cut
// ring, would stand face to face with the rind's first step in the meridian
// plane where the spiral starts; it is cut back along the ribbon's edges to
// printSeamGap short of that plane (a quarter of the last slice where that
// is less), outside and inside. (On a ribbon of one or two turns the rind's
// first point lies close to the apex, which stays where it is: there the
// parts come closer than the gap, but never through each other.) The
// fruit body, the viewer's on
// the inner ellipsoid without its segment lines (dark normals in the viewer,
// nothing of the shape), is drawn in toward its centre until it lies inside
// the rind's inner facets with printBodyClearance between them: the rind's
// inside, cut flat between points of the inner ellipsoid, passes inside that
// ellipsoid between its points, by more the coarser the mesh (the viewer
// shows the body through the rind there), so a body at the viewer's size
// would cross it.
//
// Millimetres, z up: the viewer's y becomes z, its z becomes -y, so that the
// parts keep their handedness; the whole is scaled to the height asked for
// and stands on z = 0 with its smallest x and y at 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "export/peelExport.h"
#include "render/frameStrips.h"

constexpr float defaultPrintHeightMm = 80.0f;
// Heights a printer can make: from a millimetre to ten metres.
constexpr float minPrintHeightMm = 1.0f;
constexpr float maxPrintHeightMm = 10000.0f;
// Every semi-axis must exceed the rind's thickness by a quarter of it at
// least: at the thickness itself the fruit body is flat, below it mirrored.
constexpr float minSemiAxisOverThickness = 1.25f;
// The least distance between the fruit body and any facet of the rind, as a
// share of the model's height: 0.02 mm at 80 mm.
constexpr double printBodyClearance = 1.0 / 4096;
// The least gap between the peeled ribbon and the rind at the seam, as a
// share of the model's height: 0.01 mm at 80 mm.
constexpr double printSeamGap = 1.0 / 8192;

struct SolidPart {
    const char* name;
    FramePass material;          // the part's own material: outerRind or fruitBody
    std::vector<Vec3> positions;  // millimetres, z up
    // Counter-clockwise seen from outside. The first ownFaces are the
    // outside, in the part's material; the rest are the rind's inside and
    // its cut edges, in the inner rind's.
    std::vector<Triangle> triangles;
    std::size_t ownFaces = 0;
    std::int32_t surfaces = 1;  // closed surfaces: 2 for the whole rind
};

struct PrintSolid {
    std::vector<SolidPart> parts;  // ribbon (once peeled), rind, fruit body
    float heightMm = 0.0f;
    double millimetresPerUnit = 0.0;  // the viewer's units to millimetres

    std::size_t triangleCount() const;
};

// Builds the solids of the current grids and scene, heightMm tall. Returns
// false, with a one-line reason in error, when the grids do not match the
// scene, when a semi-axis is too close to the rind's thickness for a fruit
// body, when the ribbon's turns given the rind's thickness pass through each
// other (naming the keys that undo it), or when the scaled model would have
// two points of a part on one place or a facet without area (a mesh too
// dense for single precision).
bool buildPrintSolid(PrintSolid& solid, float heightMm, std::string& error);

// One line naming the solid, for the files' headers: "36 bands, 48 slices,
// 8 turns peeled, 80 mm tall".
std::string printDescription(const PrintSolid& solid);

// Signed volume enclosed by a part, in cubic millimetres: positive when its
// facets face out.
double enclosedVolume(const SolidPart& part);
