/*
 * Measures lines and closed outlines, and tells whether an outline runs into itself. That test
 * drops repeated corners, files each side under the grid cells its box covers, and compares it
 * only with sides already filed there, by their boxes and the signs of four cross products.
 */
#include "flat/flatOutline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Twice the signed area of triangle abc: positive when c lies left of the way from a to b (y up),
// zero when all three are in line.
double cross(const FlatPoint& a, const FlatPoint& b, const FlatPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool boxesMeet(const FlatPoint& a, const FlatPoint& b, const FlatPoint& c, const FlatPoint& d)
{
    return std::max(a.x, b.x) >= std::min(c.x, d.x) && std::max(c.x, d.x) >= std::min(a.x, b.x) &&
           std::max(a.y, b.y) >= std::min(c.y, d.y) && std::max(c.y, d.y) >= std::min(a.y, b.y);
}

// Segments ab and cd share a point (touching counts).
bool segmentsMeet(const FlatPoint& a, const FlatPoint& b, const FlatPoint& c, const FlatPoint& d)
{
    // The boxes decide for segments in one line, where all four cross products are zero:
    // (0,0)-(1,0) and (2,0)-(3,0) would pass the sign test though they lie apart.
    if (!boxesMeet(a, b, c, d))
        return false;
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    return d1 * d2 <= 0.0 && d3 * d4 <= 0.0;
}

}  // namespace

double lineLength(const std::vector<FlatPoint>& points, bool closed)
{
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    // Two points closed would count the same stretch twice.
    if (closed && points.size() > 2)
        length += std::hypot(points.front().x - points.back().x, points.front().y - points.back().y);
    return length;
}

double outlineArea(const std::vector<FlatPoint>& outline)
{
    double twice = 0.0;
    for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
        const FlatPoint &p = outline[i], &q = outline[(i + 1) % n];
        // The unit square run counter-clockwise adds 0, 1, 1 and 0, halved to 1.
        twice += p.x * q.y - q.x * p.y;
    }
    return twice / 2.0;
}

bool outlineCrossesItself(const std::vector<FlatPoint>& outline)
{
    // The corners without repeats: a side of no length has no direction.
    std::vector<FlatPoint> p;
    for (const FlatPoint& q : outline)
        if (p.empty() || q.x != p.back().x || q.y != p.back().y)
            p.push_back(q);
    // A last corner equal to the first would make a closing side of no length, and the sides
    // around it would touch without counting as neighbours.
    while (p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y)
        p.pop_back();
    const std::size_t n = p.size();
    if (n < 4)
        return false;

    double lowX = p[0].x, highX = p[0].x, lowY = p[0].y, highY = p[0].y;
    for (const FlatPoint& q : p) {
        lowX = std::min(lowX, q.x), highX = std::max(highX, q.x);
        lowY = std::min(lowY, q.y), highY = std::max(highY, q.y);
    }
    const std::int64_t cells = std::max<std::int64_t>(1, std::int64_t(std::sqrt(double(n))));
    const double cellX = std::max(highX - lowX, 1e-300) / double(cells);
    const double cellY = std::max(highY - lowY, 1e-300) / double(cells);
    auto cellOf = [&](double v, double low, double size) {
        // The highest value lands one past the end: 10 in a range of 0 to 10 with 5 cells gives 5,
        // held at 4.
        return std::clamp<std::int64_t>(std::int64_t((v - low) / size), 0, cells - 1);
    };
    std::vector<std::vector<std::size_t>> grid(std::size_t(cells * cells));
    for (std::size_t i = 0; i < n; ++i) {
        const FlatPoint &a = p[i], &b = p[(i + 1) % n];
        // A side goes into every cell its box covers, so two sides that meet share at least the
        // cell of their common point.
        const std::int64_t x0 = cellOf(std::min(a.x, b.x), lowX, cellX), x1 = cellOf(std::max(a.x, b.x), lowX, cellX);
        const std::int64_t y0 = cellOf(std::min(a.y, b.y), lowY, cellY), y1 = cellOf(std::max(a.y, b.y), lowY, cellY);
        for (std::int64_t cy = y0; cy <= y1; ++cy)
            for (std::int64_t cx = x0; cx <= x1; ++cx) {
                std::vector<std::size_t>& cell = grid[std::size_t(cy * cells + cx)];
                for (const std::size_t j : cell) {
                    // Neighbouring sides share a corner by construction.
                    if (j + 1 == i || (i == n - 1 && j == 0))
                        continue;
                    if (segmentsMeet(a, b, p[j], p[(j + 1) % n]))
                        return true;
                }
                cell.push_back(i);
            }
    }
    return false;
}
