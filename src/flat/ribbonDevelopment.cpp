#include "flat/ribbonDevelopment.h"

#include <algorithm>
#include <cmath>

#include "app/sceneState.h"
#include "mesh/peelMesh.h"

namespace {

struct Direction {
    double x, y, z;
};

Direction fromTip(const Vec3& v, const Vec3& tip)
{
    return {double(v.x) - tip.x, double(v.y) - tip.y, double(v.z) - tip.z};
}

double length(const Direction& d) { return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z); }

// The angle between two directions, well conditioned for small angles.
double angleBetween(const Direction& a, const Direction& b)
{
    const Direction c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return std::atan2(length(c), a.x * b.x + a.y * b.y + a.z * b.z);
}

FlatPoint polar(double radius, double angle) { return {radius * std::cos(angle), radius * std::sin(angle)}; }

}  // namespace

bool developRibbon(FlatRibbon& flat, std::string& error)
{
    const std::int32_t k = peeledTurns, d = sliceCount, e = bandCount;
    if (k < 1) {
        error = "no turn is peeled: there is no ribbon to lay flat";
        return false;
    }
    if (!gridsMatchCounts(e, d)) {
        error = "the grids do not match " + std::to_string(e) + " bands and " + std::to_string(d) + " slices";
        return false;
    }
    flat = FlatRibbon{};
    flat.turns = k;
    flat.slices = d;
    const Vec3 tip = outerVerts[0][0];

    // The generator of each column, through the last turn's lower edge,
    // which lies farthest from the tip. Column 0 of the first turn is the
    // tip itself; column d lies on the same generator as column 0.
    std::vector<Direction> generator(std::size_t(d) + 1);
    for (std::int32_t j = 0; j <= d; ++j)
        generator[std::size_t(j)] = fromTip(outerVerts[2 * k - 1][j == 0 ? d : j], tip);
    std::vector<double> columnAngle(std::size_t(d) + 1, 0.0);
    for (std::int32_t j = 1; j <= d; ++j)
        columnAngle[std::size_t(j)] =
            columnAngle[std::size_t(j) - 1] + angleBetween(generator[std::size_t(j) - 1], generator[std::size_t(j)]);
    flat.turnAngle = columnAngle[std::size_t(d)];

    const std::int32_t stations = flat.stationCount();
    flat.upper.resize(std::size_t(stations));
    flat.lower.resize(std::size_t(stations));
    flat.angle.resize(std::size_t(stations));
    flat.upper3d.resize(std::size_t(stations));
    flat.lower3d.resize(std::size_t(stations));
    for (std::int32_t s = 0; s < stations; ++s) {
        const std::int32_t t = std::min(s / d, k - 1), j = s - t * d;
        const double angle = t * flat.turnAngle + columnAngle[std::size_t(j)];
        const double up = length(fromTip(outerVerts[2 * t][j], tip));
        const double low = length(fromTip(outerVerts[2 * t + 1][j], tip));
        flat.angle[std::size_t(s)] = angle;
        flat.upper3d[std::size_t(s)] = up;
        flat.lower3d[std::size_t(s)] = low;
        flat.upper[std::size_t(s)] = polar(up, angle);
        flat.lower[std::size_t(s)] = polar(low, angle);
        flat.slantLength = std::max(flat.slantLength, low);
    }

    // The tab of a turn's lower edge, where a next turn stands below it on
    // the same generator; not at the very start, the tip.
    flat.tab.assign(std::size_t(stations), FlatPoint{});
    flat.tabFirst = 1;
    flat.tabLast = (k - 1) * d - 1;
    constexpr double fullTurn = 2.0 * 3.14159265358979323846;
    for (std::int32_t s = flat.tabFirst; s <= flat.tabLast; ++s) {
        const double nextUp = flat.upper3d[std::size_t(s + d)], nextLow = flat.lower3d[std::size_t(s + d)];
        // In the plane a turn spans less than a full turn about the tip, so
        // the band comes round again at this angle farther out: the tab
        // takes at most half the room up to there.
        const double around = flat.angle[std::size_t(s)] + fullTurn;
        const auto next = std::lower_bound(flat.angle.begin() + s, flat.angle.end(), around);
        // Past the ribbon's end, its last column is the nearest it comes.
        const std::size_t q = next == flat.angle.end() ? flat.angle.size() - 1 : std::size_t(next - flat.angle.begin());
        const double room = std::min(flat.upper3d[q - 1], flat.upper3d[q]) - nextUp;
        const double reach = std::max(0.0, std::min(glueTabShare * (nextLow - nextUp), room / 2.0));
        flat.tab[std::size_t(s)] = polar(nextUp + reach, flat.angle[std::size_t(s)]);
    }
    splitIntoFlatPieces(flat);
    return true;
}

std::vector<FlatPoint> pieceOutline(const FlatRibbon& flat, const RibbonPiece& piece, bool withTab)
{
    std::vector<FlatPoint> outline;
    // At the tip both edges start from one point, and the first column is a
    // sliver whose upper side lies along its lower one: the outline starts
    // at the first column that has a width.
    const std::int32_t first =
        piece.first == 0 && piece.last > 1 && flat.upper3d[0] == flat.lower3d[0] ? 1 : piece.first;
    for (std::int32_t s = first; s <= piece.last; ++s)
        outline.push_back(flat.upper[std::size_t(s)]);
    for (std::int32_t s = piece.last; s >= first; --s) {
        const bool tabbed = withTab && s > piece.first && s < piece.last && s >= flat.tabFirst && s <= flat.tabLast;
        outline.push_back(tabbed ? flat.tab[std::size_t(s)] : flat.lower[std::size_t(s)]);
    }
    return outline;
}

void splitIntoFlatPieces(FlatRibbon& flat)
{
    flat.pieces.clear();
    const std::int32_t end = flat.stationCount() - 1;
    std::int32_t first = 0;
    while (first < end) {
        RibbonPiece piece{first, end};
        if (outlineCrossesItself(pieceOutline(flat, piece, true))) {
            // The longest piece that lies flat: a longer one only adds sides
            // that could cross. One column always does.
            std::int32_t good = first + 1, bad = end;
            while (bad - good > 1) {
                const std::int32_t middle = good + (bad - good) / 2;
                if (outlineCrossesItself(pieceOutline(flat, RibbonPiece{first, middle}, true)))
                    bad = middle;
                else
                    good = middle;
            }
            piece.last = good;
        }
        flat.pieces.push_back(piece);
        first = piece.last;
    }
}
