// Points, lines and closed outlines in the plane, in the units of the shape
// they were laid flat from: the few measures the flat peel and its template
// need.
#pragma once

#include <vector>

struct FlatPoint {
    double x = 0.0, y = 0.0;
};

// Length of a line through the points, closed back to the first or not.
double lineLength(const std::vector<FlatPoint>& points, bool closed);

// Area enclosed by a closed outline, positive when it runs counter-clockwise
// (x right, y up).
double outlineArea(const std::vector<FlatPoint>& outline);

// True when two sides of the closed outline that do not follow each other
// meet or cross: a piece cut along it would lie over itself. Sides of no
// length are passed over. Sides are sorted into a grid of cells first, so that
// long outlines cost about as much as their length.
bool outlineCrossesItself(const std::vector<FlatPoint>& outline);
