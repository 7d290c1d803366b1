// The whole rind laid flat along its spiral, turn after turn, peeled or not.
//
// A turn of the strip on the fruit is narrow, so it is laid flat along its
// centre curve: the flat centre line turns, at each point, by as much as the
// centre curve turns within the fruit's surface there (its geodesic
// curvature; the bending that the surface itself imposes does not show on a
// table), and keeps its length; the strip keeps its width on both sides.
// Laid flat so, the strip covers the rind's outer area.
//
// The strip is the spiral's turns between two of its curves: turns 1 to e-1
// (e = bands). The first and the last turn, which run from a pole to the
// first or the last curve, are the polar caps, left out: their width falls to
// nothing at the pole, where the centre curve winds tighter than the strip is
// wide.
//
// The curves are those of the mesh, in double precision from the shape:
// curve t at latitude (t + j/d) pi/e in column j, longitude 2 pi j/d, on the
// ellipsoid of the three semi-axes. The centre curve lies half a band below
// the upper curve, on the same meridian; the width is the chord between the
// two curves there, less its part along the centre curve.
//
// Units: the viewer's; x right, y up, seen from the outside of the fruit,
// the strip's start at the origin heading along +x.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flat/flatOutline.h"

struct FlatRind {
    std::int32_t bands = 0, slices = 0;
    std::int32_t firstTurn = 1;  // station m is column m % slices of turn firstTurn + m / slices
    std::vector<FlatPoint> centre, upper, lower;  // per station
    std::vector<double> width;       // the strip's width at each station
    std::vector<double> arcLength;   // along the centre line, from the start
    std::vector<double> turning;     // the centre line's turn at each station (0 at the ends)

    double length() const { return arcLength.empty() ? 0.0 : arcLength.back(); }
    // The strip's closed outline: the upper edge, then the lower edge back.
    std::vector<FlatPoint> outline() const;
};

// Lays flat the strip of an ellipsoid with these semi-axes cut into this many
// bands and slices (bands >= 3, slices >= 3). False with a reason otherwise.
bool flattenRind(FlatRind& flat, double rx, double ry, double rz, std::int32_t bands, std::int32_t slices,
                 std::string& error);
