// The peeled ribbon unrolled from its cone onto the plane, exactly.
//
// Every vertex of a column of the ribbon lies on one straight line from the
// cone's tip (the generator through that column's point of the cut ring):
// the lower edge is the spiral moved onto the cone, and the upper edge is
// placed along the same line. A cone unrolls without stretching: each point
// keeps its distance from the tip, and the angle at the tip between two
// generators is kept. So the outer face's vertices are laid out by polar
// coordinates about the tip: the radius is the vertex's 3-D distance from
// the tip, the angle the sum of the 3-D angles between neighbouring
// generators up to its column (on an elliptic cone, whose semi-axes differ,
// they are not equal), one turn after another. Every edge of the grid, along
// a row or down a column, keeps its 3-D length, and each turn its width.
//
// The development is a spiral band about the tip that may wrap more than
// once around it. Where a piece of it would lie over itself (with its glue
// tab) it is cut along a generator into pieces that each lie flat; the two
// sides of a cut carry the same mark.
//
// Units: the viewer's. x right, y up, the tip at the origin, seen from the
// outside of the cone (the printed side of a template is the outside).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flat/flatOutline.h"

// Share of the next turn's width that a glue tab reaches under it, past the
// gap between the turns.
constexpr double glueTabShare = 0.5;

struct RibbonPiece {
    std::int32_t first = 0, last = 0;  // stations, first < last
};

struct FlatRibbon {
    std::int32_t turns = 0, slices = 0;
    // Station s = t * slices + j is column j of turn t; the last station,
    // turns * slices, is the ribbon's end on the cut ring. Column `slices` of
    // a turn and column 0 of the next are one point.
    std::vector<FlatPoint> upper, lower;  // the turn's upper and lower edges
    std::vector<double> angle;            // the station's angle about the tip
    std::vector<double> upper3d, lower3d;  // the 3-D distance of each from the tip
    // The glue tab along the lower edge: at the stations tabFirst..tabLast
    // (none when tabFirst > tabLast, a ribbon of one turn) it reaches out
    // along the generator across the gap to the next turn's upper edge and a
    // share of that turn's width beyond it (less where the band, coming
    // round the tip again, leaves less room in the plane).
    std::vector<FlatPoint> tab;
    std::int32_t tabFirst = 1, tabLast = 0;
    double turnAngle = 0.0;    // the angle about the tip of one turn
    double slantLength = 0.0;  // the tip to the farthest point of the cut ring
    std::vector<RibbonPiece> pieces;

    std::int32_t stationCount() const { return turns * slices + 1; }
};

// Unrolls the current grids' ribbon. False with a reason in error when no
// turn is peeled ("no turn is peeled: there is no ribbon to lay flat") or
// the grids do not match the scene.
bool developRibbon(FlatRibbon& flat, std::string& error);

// The closed outline of a piece: its upper edge from the first station to
// the last, then back along the lower edge, or, with the tab, along the
// tab's outer edge where the piece has one (reached by a slanted step from
// the lower edge at each end of it).
std::vector<FlatPoint> pieceOutline(const FlatRibbon& flat, const RibbonPiece& piece, bool withTab);

// Cuts the ribbon into pieces from the start, each as long as it can be
// without its outline with the tab crossing itself.
void splitIntoFlatPieces(FlatRibbon& flat);
