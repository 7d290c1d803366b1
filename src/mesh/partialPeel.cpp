// The strip lifted part of the way through a turn.
//
// The whole-turn mesh for K turns is built first (buildPeelMesh), which
// allocates everything, lays the intact turns and the fruit body and counts a
// failed allocation; then rows 0..2K+1 of the rind are laid again around the
// cut at curve K, column j:
//
//   rows 2t+1, 2t (t < K)    curve t and turn t's upper edge on the cut cone
//   row 2K+1, columns 0..j   curve K on the cone; column j is the cut point,
//                            where the cone touches the fruit
//   row 2K, columns 0..j     turn K's upper edge on the cone
//   row 2K, columns j+1..d   curve K-1 back on the fruit (the top pole for K = 0)
//   row 2K+1, columns j+1..d curve K on the fruit, as the whole-turn build left it
//
// so that turn K runs on the cone up to the cut and on the fruit after it,
// the quad between columns j and j+1 spanning from the ribbon's end to the
// fruit, as the seam joins ribbon and rind at whole turns.
//
// The cone is the one whole turns stand on, moved to the cut's parallel:
// axis y, touching the fruit along the ring at latitude thetaC, apex at
// ry / cos(thetaC), height over the ring sag = ry sin^2(thetaC) / cos(thetaC).
// A point of the fruit at latitude theta keeps its x and z and goes to the
// height base + sag (1 - sin(theta) / sin(thetaC)): its distance from the axis
// over the ring's, in its own half-plane through the axis, read along the
// cone's straight generator. The upper edge of a turn lies on the line from
// the turn's cone vertex toward the previous curve's in the same column
// (toward the apex for turn 0), at the distance the two curves had on the
// fruit: each lifted column keeps its width. Normals are the viewer's
// lighting normals of the cone, so that the ribbon looks the same whether it
// stops at a whole turn or inside one.
//
// Angles are running single-precision sums of the steps, as everywhere in
// the mesh; the cut's latitude is formed from the same sums as the cut
// column's own, so the cone vertex there is the fruit point to the bit.
#include "mesh/partialPeel.h"

#include <cmath>
#include <vector>

#include "app/sceneState.h"
#include "mesh/buildPhases.h"
#include "mesh/peelMesh.h"

std::int32_t peelColumnsLifted = 0;

namespace {

constexpr double pi = 3.14159265358979323846;

float dLatFor(std::int32_t bands)
{
    return static_cast<float>(pi / bands);
}

float lengthOf(double x, double y, double z)
{
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

Vec3 negated(const Vec3& v)
{
    return {-v.x, -v.y, -v.z};
}

// The steps of the mesh and their running sums, one entry per curve and per
// column, as every row of the build forms them.
struct Sums {
    std::vector<float> lat;     // lat[t]: t additions of dLat
    std::vector<float> lon;     // lon[j]: j additions of dLon
    std::vector<float> spiral;  // spiral[j]: j additions of dSpiral
    float dLat;
};

Sums runningSums(std::int32_t slices, std::int32_t bands, std::int32_t curves)
{
    Sums s;
    s.dLat = dLatFor(bands);
    const float dLon = static_cast<float>(2.0 * pi / slices);
    const float dSpiral = s.dLat / static_cast<float>(slices);
    s.lat.assign(curves + 1, 0.0f);
    for (std::int32_t t = 1; t <= curves; ++t)
        s.lat[t] = s.lat[t - 1] + s.dLat;
    s.lon.assign(slices + 1, 0.0f);
    s.spiral.assign(slices + 1, 0.0f);
    for (std::int32_t j = 1; j <= slices; ++j) {
        s.lon[j] = s.lon[j - 1] + dLon;
        s.spiral[j] = s.spiral[j - 1] + dSpiral;
    }
    return s;
}

// One column of a curve: its angles' sines and cosines and its points on the
// outer and inner faces.
struct Column {
    float cosT, sinT, sinP, cosP;
    Vec3 fruit, innerFruit;
};

struct Shape {
    float rx, ry, rz, h;
};

Column columnAt(const Shape& f, double theta, double phi)
{
    Column c{};
    c.cosT = static_cast<float>(std::cos(theta));
    c.sinT = static_cast<float>(std::sin(theta));
    c.sinP = static_cast<float>(std::sin(phi));
    c.cosP = static_cast<float>(std::cos(phi));
    const float ax = f.rx - f.h, ay = f.ry - f.h, az = f.rz - f.h;
    c.fruit = {static_cast<float>(double(f.rx) * c.sinT * c.sinP), static_cast<float>(double(f.ry) * c.cosT),
               static_cast<float>(double(f.rz) * c.sinT * c.cosP)};
    c.innerFruit = {static_cast<float>(double(ax) * c.sinT * c.sinP), static_cast<float>(double(ay) * c.cosT),
                    static_cast<float>(double(az) * c.sinT * c.cosP)};
    return c;
}

struct CutCone {
    float sinCut;
    float sag, base, innerSag, innerBase;
    Vec3 apex, innerApex;
};

CutCone cutCone(const Shape& f, double cutLatitude)
{
    CutCone c{};
    const float cosCut = static_cast<float>(std::cos(cutLatitude));
    c.sinCut = static_cast<float>(std::sin(cutLatitude));
    c.sag = static_cast<float>(double(c.sinCut) * c.sinCut * f.ry / cosCut);
    c.base = static_cast<float>(double(f.ry) * cosCut);
    c.innerSag = c.sag - f.h;  // the inner face's cone stands as the whole turns' does
    c.innerBase = static_cast<float>(double(f.ry - f.h) * cosCut);
    c.apex = {0.0f, c.sag + c.base, 0.0f};
    c.innerApex = {0.0f, c.innerSag + c.innerBase, 0.0f};
    return c;
}

// The column moved vertically onto the outer and inner cones.
void liftColumn(const CutCone& c, const Column& col, Vec3& cone, Vec3& innerCone)
{
    const double below = 1.0 - double(col.sinT) / c.sinCut;  // 0 on the ring, 1 on the axis
    cone = {col.fruit.x, static_cast<float>(c.base + c.sag * below), col.fruit.z};
    innerCone = {col.innerFruit.x, static_cast<float>(c.innerBase + c.innerSag * below), col.innerFruit.z};
}

// The viewer's lighting normal of a cone point (the whole turns' formula):
// (x rz/rx, (sag - y) rx rz / sag^2, z rx/rz), unit length; outer and inner.
void storeConeNormal(const Shape& f, const CutCone& c, std::int32_t row, std::int32_t column,
                     const Vec3& p)
{
    const float sagSquared = c.sag * c.sag;
    const Vec3 n{static_cast<float>(double(p.x) * f.rz / f.rx),
                 static_cast<float>((double(c.sag) - p.y) * f.rx * f.rz / sagSquared),
                 static_cast<float>(double(p.z) * f.rx / f.rz)};
    const float length = lengthOf(n.x, n.y, n.z);
    const Vec3 unit{n.x / length, n.y / length, n.z / length};
    outerNormals[row][column] = unit;
    innerNormals[row][column] = negated(unit);
}

void storeUpNormal(std::int32_t row, std::int32_t column)
{
    outerNormals[row][column] = {0.0f, 1.0f, 0.0f};
    innerNormals[row][column] = {0.0f, -1.0f, 0.0f};
}

// The point at `length` from `from` toward `to` (the whole distance when the
// two coincide: nothing to go along).
Vec3 towards(const Vec3& from, const Vec3& to, float length)
{
    const float between = lengthOf(double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z);
    const float w = between == 0.0f ? 0.0f : static_cast<float>(double(length) / between);
    return {static_cast<float>(double(w) * to.x + (1.0 - w) * from.x),
            static_cast<float>(double(w) * to.y + (1.0 - w) * from.y),
            static_cast<float>(double(w) * to.z + (1.0 - w) * from.z)};
}

// The chord on an ellipsoid of semi-axes (a, b, c) between latitudes theta
// and theta - dLat at one longitude: the width a turn has there on the fruit.
float chordAbove(float a, float b, float c, const Column& col, double theta, float dLat)
{
    const double above = static_cast<float>(theta - dLat);
    const double dSin = static_cast<float>(std::sin(above) - col.sinT);
    const double dCos = static_cast<float>(std::cos(above) - col.cosT);
    return lengthOf(a * col.sinP * dSin, b * dCos, c * col.cosP * dSin);
}

// The fruit point and its ellipsoid normal, as the seam row holds curve K-1.
void storeOnFruit(const Shape& f, std::int32_t row, std::int32_t column, const Column& col)
{
    outerVerts[row][column] = col.fruit;
    innerVerts[row][column] = col.innerFruit;
    const Vec3& p = col.fruit;
    const Vec3 m{static_cast<float>(double(f.rz) * f.ry * col.sinT * p.x / f.rx),
                 static_cast<float>(double(f.rz) * f.rx * col.sinT * p.y / f.ry),
                 static_cast<float>(double(f.rx) * f.ry * col.sinT * p.z / f.rz)};
    const float length = lengthOf(m.x, m.y, m.z);
    const Vec3 unit{m.x / length, m.y / length, m.z / length};
    outerNormals[row][column] = unit;
    innerNormals[row][column] = negated(unit);
}

// Rows 0..2K+1 around the cut at curve K, column j >= 1.
void layPartialStrip(const Shape& f, std::int32_t slices, std::int32_t bands, std::int32_t turns,
                     std::int32_t cutColumn)
{
    const Sums sums = runningSums(slices, bands, turns);
    const double cutLatitude = double(sums.lat[turns]) + double(sums.spiral[cutColumn]);
    const CutCone c = cutCone(f, cutLatitude);
    coneSag = c.sag;
    coneBase = c.base;
    const float ax = f.rx - f.h, ay = f.ry - f.h, az = f.rz - f.h;

    for (std::int32_t t = 0; t <= turns; ++t) {
        const std::int32_t curveRow = 2 * t + 1, edgeRow = 2 * t;
        const std::int32_t last = t < turns ? slices : cutColumn;
        for (std::int32_t j = 0; j <= last; ++j) {
            if (t >= 1 && j == 0) {
                // The turn starts where the one before ended: the same point
                // of the fruit, taken as it is so that the strip has no crack.
                for (std::int32_t row : {curveRow, edgeRow}) {
                    outerVerts[row][0] = outerVerts[row - 2][slices];
                    innerVerts[row][0] = innerVerts[row - 2][slices];
                    outerNormals[row][0] = outerNormals[row - 2][slices];
                    innerNormals[row][0] = innerNormals[row - 2][slices];
                }
                continue;
            }
            const double theta = double(sums.lat[t]) + double(sums.spiral[j]);
            const Column col = columnAt(f, theta, sums.lon[j]);
            Vec3 cone{}, innerCone{};
            liftColumn(c, col, cone, innerCone);
            if (t == 0 && j == 0) {
                // The spiral's start on the axis: the apex, facing up.
                for (std::int32_t row : {curveRow, edgeRow}) {
                    outerVerts[row][0] = c.apex;
                    innerVerts[row][0] = c.innerApex;
                    storeUpNormal(row, 0);
                }
                continue;
            }
            outerVerts[curveRow][j] = cone;
            innerVerts[curveRow][j] = innerCone;
            storeConeNormal(f, c, curveRow, j, cone);

            Vec3 edge{}, innerEdge{};
            if (t == 0) {
                const float fromPole = lengthOf(col.fruit.x, double(col.fruit.y) - f.ry, col.fruit.z);
                const float fromPoleIn =
                    lengthOf(col.innerFruit.x, double(col.innerFruit.y) - ay, col.innerFruit.z);
                edge = towards(cone, c.apex, fromPole);
                innerEdge = towards(innerCone, c.innerApex, fromPoleIn);
            } else {
                edge = towards(cone, outerVerts[curveRow - 2][j],
                               chordAbove(f.rx, f.ry, f.rz, col, theta, sums.dLat));
                innerEdge = towards(innerCone, innerVerts[curveRow - 2][j],
                                    chordAbove(ax, ay, az, col, theta, sums.dLat));
            }
            outerVerts[edgeRow][j] = edge;
            innerVerts[edgeRow][j] = innerEdge;
            storeConeNormal(f, c, edgeRow, j, edge);
        }
    }

    // After the cut, turn K's upper edge is curve K-1 where it lay on the
    // fruit; with nothing but part of turn 0 peeled, the top pole, which the
    // whole-turn build has left there.
    if (turns >= 1)
        for (std::int32_t j = cutColumn + 1; j <= slices; ++j) {
            const double theta = double(sums.lat[turns - 1]) + double(sums.spiral[j]);
            storeOnFruit(f, 2 * turns, j, columnAt(f, theta, sums.lon[j]));
        }
}

}  // namespace

std::int32_t mostTurnsForBands(std::int32_t bands)
{
    return bands >= 3 ? (bands - 3) / 2 : 0;
}

double peelCutLatitude(std::int32_t slices, std::int32_t bands, std::int64_t peelColumns)
{
    const std::int32_t turns = static_cast<std::int32_t>(peelColumns / slices);
    const std::int32_t column = static_cast<std::int32_t>(peelColumns % slices);
    if (column == 0)
        return static_cast<float>(static_cast<float>(turns) * dLatFor(bands));
    const Sums sums = runningSums(slices, bands, turns);
    return double(sums.lat[turns]) + double(sums.spiral[column]);
}

bool buildPeelMeshAt(float rx, float ry, float rz, std::int32_t slices, std::int32_t bands,
                     std::int64_t peelColumns)
{
    if (slices < 1 || peelColumns < 0 || peelColumns > std::int64_t(mostTurnsForBands(bands)) * slices)
        return false;
    const std::int32_t turns = static_cast<std::int32_t>(peelColumns / slices);
    const std::int32_t column = static_cast<std::int32_t>(peelColumns % slices);

    // The whole-turn build for K turns, its flip pattern held back until the
    // rows around the cut are laid, since it marks them too.
    const std::int32_t turnsBefore = peeledTurns, flipBefore = flipPattern;
    peeledTurns = turns;
    if (column > 0)
        flipPattern = 0;
    buildPeelMesh(rx, ry, rz, slices, bands);
    peeledTurns = turnsBefore;
    flipPattern = flipBefore;
    if (column == 0 || !meshPresent())
        return true;

    layPartialStrip(Shape{rx, ry, rz, peelThickness}, slices, bands, turns, column);
    if (flipPattern == 1)
        applyFlipPattern(bands, slices);
    return true;
}
