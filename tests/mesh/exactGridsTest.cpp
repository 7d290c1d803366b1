// The six grids, bit for bit, against a second computation written here from
// the geometry: the angles as running single-precision sums (kept as tables
// of partial sums), the fruit, the tangent cone, the lifted curves, the
// placed upper edges, the seam and the checker of flipped normals, each value
// rounded to single precision where it is formed.
//
// Nothing is shared between strips: where two turns, the ribbon and the rind,
// the last curve and the bottom pole or the two ends of a parallel reach one
// point by two computations, each keeps its own bits. A closed-form check of
// the recomputation itself keeps it honest: every point lies within a few
// millionths of the ellipsoid or the cone it belongs to.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "meshTestSupport.h"

namespace {

constexpr float kThickness = 0.1f;

using Table = std::vector<std::vector<Vec3>>;

struct Grids {
    Table outer, outerN, inner, innerN, fruit, fruitN;
};

// n / L component by component, in single precision.
Vec3 divided(const Vec3& n, float length)
{
    return {n.x / length, n.y / length, n.z / length};
}

float lengthOf(double x, double y, double z)
{
    return float(std::sqrt(x * x + y * y + z * z));
}

// The m-th partial sum of a step, added in single precision: sums[m] holds m
// additions onto 0.
std::vector<float> partialSums(float step, int count)
{
    std::vector<float> sums(std::size_t(count) + 1, 0.0f);
    for (int m = 1; m <= count; ++m)
        sums[m] = sums[m - 1] + step;
    return sums;
}

// The normal that lights a point of the peeled ribbon: (x rz/rx,
// (sag - y) rx rz / sag^2, z rx/rz), each component single precision.
Vec3 ribbonNormal(const Vec3& p, float rx, float rz, float sag)
{
    const float sagSquared = sag * sag;
    return {float(double(p.x) * rz / rx), float((double(sag) - p.y) * rx * rz / sagSquared),
            float(double(p.z) * rx / rz)};
}

// The point w of the way from `from` to `to`.
Vec3 between(const Vec3& from, const Vec3& to, float w)
{
    return {float(double(w) * to.x + (1.0 - w) * from.x), float(double(w) * to.y + (1.0 - w) * from.y),
            float(double(w) * to.z + (1.0 - w) * from.z)};
}

// Which outer normals the checker turns over: a 4-row group per two curves,
// every odd column, the first and last odd columns shifted a row down and up
// past the first group.
bool flipped(int row, int column, int bands, int slices)
{
    if (column % 2 == 0 || column >= slices)
        return false;
    for (int r0 = 1; r0 < 2 * bands; r0 += 4) {
        int r = r0;
        if (r0 > 1 && column == slices - 1)
            r = r0 - 1;
        else if (r0 > 1 && column == 1)
            r = r0 + 1;
        if (row == r || row == r + 1)
            return true;
    }
    return false;
}

Grids recompute(float rx, float ry, float rz, int d, int e, int k, bool flip)
{
    const float h = kThickness;
    const float ax = rx - h, ay = ry - h, az = rz - h;
    const float dLat = float(kPi / e), dLon = float(2.0 * kPi / d), dSpiral = dLat / float(d);
    const std::vector<float> lat = partialSums(dLat, e), lon = partialSums(dLon, d),
                             spiral = partialSums(dSpiral, d);

    Grids g;
    const auto sized = [](int rows, int columns) {
        return Table(std::size_t(rows), std::vector<Vec3>(std::size_t(columns)));
    };
    for (Table* t : {&g.outer, &g.outerN, &g.inner, &g.innerN})
        *t = sized(2 * e + 2, d + 1);
    g.fruit = sized(e + 2, d + 1);
    g.fruitN = sized(e + 2, d + 1);

    for (int j = 0; j <= d; ++j) {
        if (k == 0) {
            g.outer[0][j] = {0, ry, 0};
            g.outerN[0][j] = {0, 1, 0};
            g.inner[0][j] = {0, ay, 0};
            g.innerN[0][j] = {0, -1, 0};
        }
        g.outer[2 * e + 1][j] = {0, -ry, 0};
        g.outerN[2 * e + 1][j] = {0, -1, 0};
        g.inner[2 * e + 1][j] = {0, -ay, 0};
        g.innerN[2 * e + 1][j] = {0, 1, 0};
    }

    // The ribbon: curves 0..k-1 lifted onto the cone tangent at k dLat (that
    // angle a product), each with the upper edge of its turn placed above it.
    if (k >= 1) {
        const float cut = float(k) * dLat;
        const float cosK = float(std::cos(cut)), sinK = float(std::sin(cut));
        const float sag = float(double(sinK) * sinK * ry / cosK), base = float(double(ry) * cosK);
        const float sagIn = sag - h, baseIn = float(double(ay) * cosK);
        const float ringZ = float(double(rz) * sinK), ringZIn = float(double(az) * sinK);
        const Vec3 apex{0, sag + base, 0}, apexIn{0, sagIn + baseIn, 0};
        for (int t = 0; t < k; ++t) {
            const int row = 2 * t + 1;
            for (int j = 0; j <= d; ++j) {
                const double theta = double(lat[t]) + spiral[j], phi = lon[j];
                const float cosT = float(std::cos(theta)), sinT = float(std::sin(theta));
                const float sinP = float(std::sin(phi)), cosP = float(std::cos(phi));
                const Vec3 fruit{float(double(rx) * sinT * sinP), float(double(ry) * cosT),
                                 float(double(rz) * sinT * cosP)};
                const Vec3 fruitIn{float(double(ax) * sinT * sinP), float(double(ay) * cosT),
                                   float(double(az) * sinT * cosP)};
                // Lifted: the ring's height plus the sag scaled by how much
                // nearer the axis the point lies than the cut ring.
                const float reach = float(double(rz) * sinT), reachIn = float(double(az) * sinT);
                const Vec3 cone{fruit.x, float(sag - double(reach) * sag / ringZ) + base, fruit.z};
                const Vec3 coneIn{fruitIn.x, float(sagIn - double(reachIn) * sagIn / ringZIn) + baseIn,
                                  fruitIn.z};
                const bool onAxis = t == 0 && j == 0;
                const Vec3 n = onAxis ? Vec3{0, 1, 0} : ribbonNormal(cone, rx, rz, sag);
                const Vec3 unit = divided(n, onAxis ? 1.0f : lengthOf(n.x, n.y, n.z));
                g.outer[row][j] = cone;
                g.inner[row][j] = coneIn;
                g.outerN[row][j] = unit;
                g.innerN[row][j] = negatedVec(unit);

                // The upper edge keeps the turn's width on the fruit: the
                // chord to the top pole (turn 0) or to the curve above.
                Vec3 edge = apex, edgeIn = apexIn;
                if (t == 0 && j > 0) {
                    const float wOut = float(double(lengthOf(fruit.x, double(fruit.y) - ry, fruit.z)) /
                                             lengthOf(cone.x, double(cone.y) - sag - base, cone.z));
                    const float wIn =
                        float(double(lengthOf(fruitIn.x, double(fruitIn.y) - ay, fruitIn.z)) /
                              lengthOf(coneIn.x, double(coneIn.y) - sagIn - baseIn, coneIn.z));
                    edge = between(cone, apex, wOut);
                    edgeIn = between(coneIn, apexIn, wIn);
                } else if (t > 0) {
                    const float above = float(theta - dLat);
                    const float ds = float(std::sin(double(above)) - sinT);
                    const float dc = float(std::cos(double(above)) - cosT);
                    const auto chord = [&](float a, float b, float c) {
                        return lengthOf(float(double(a) * sinP * ds), float(double(b) * dc),
                                        float(double(c) * cosP * ds));
                    };
                    const Vec3 &prev = g.outer[row - 2][j], &prevIn = g.inner[row - 2][j];
                    const float dPrev = lengthOf(double(prev.x) - cone.x, double(prev.y) - cone.y,
                                                 double(prev.z) - cone.z);
                    const float dPrevIn = lengthOf(double(prevIn.x) - coneIn.x, double(prevIn.y) - coneIn.y,
                                                   double(prevIn.z) - coneIn.z);
                    edge = between(cone, prev, float(double(chord(rx, ry, rz)) / dPrev));
                    edgeIn = between(coneIn, prevIn, float(double(chord(ax, ay, az)) / dPrevIn));
                }
                const Vec3 en = onAxis ? Vec3{0, 1, 0} : ribbonNormal(edge, rx, rz, sag);
                const Vec3 edgeUnit = divided(en, onAxis ? 1.0f : lengthOf(en.x, en.y, en.z));
                g.outer[row - 1][j] = edge;
                g.inner[row - 1][j] = edgeIn;
                g.outerN[row - 1][j] = edgeUnit;
                g.innerN[row - 1][j] = negatedVec(edgeUnit);

                // The seam: curve k-1 back on the fruit, after the ribbon's
                // last upper-edge point in column 0.
                if (t == k - 1 && j > 0) {
                    const Vec3 m{float(double(rz) * ry * sinT * fruit.x / rx),
                                 float(double(rz) * rx * sinT * fruit.y / ry),
                                 float(double(rx) * ry * sinT * fruit.z / rz)};
                    const Vec3 seamUnit = divided(m, lengthOf(m.x, m.y, m.z));
                    g.outer[2 * k][j] = fruit;
                    g.inner[2 * k][j] = fruitIn;
                    g.outerN[2 * k][j] = seamUnit;
                    g.innerN[2 * k][j] = negatedVec(seamUnit);
                }
            }
        }
        g.outer[2 * k][0] = g.outer[2 * k - 2][d];
        g.inner[2 * k][0] = g.inner[2 * k - 2][d];
        g.outerN[2 * k][0] = g.outerN[2 * k - 2][d];
        g.innerN[2 * k][0] = negatedVec(g.outerN[2 * k - 2][d]);
    }

    // The intact turns, curve t in rows 2t+1 and 2t+2.
    for (int t = k; t < e; ++t)
        for (int j = 0; j <= d; ++j) {
            const double theta = double(lat[t]) + spiral[j], phi = lon[j];
            const float s = float(std::sin(theta));
            const Vec3 u{float(s * std::sin(phi)), float(std::cos(theta)), float(s * std::cos(phi))};
            const bool pole = t == 0 && j == 0;
            const Vec3 n = pole ? Vec3{0, 1, 0}
                                : Vec3{float(double(rz) * ry * s * u.x), float(double(rz) * rx * s * u.y),
                                       float(double(rx) * ry * s * u.z)};
            const Vec3 unit = divided(n, pole ? 1.0f : lengthOf(n.x, n.y, n.z));
            for (int row : {2 * t + 1, 2 * t + 2}) {
                g.outer[row][j] = {rx * u.x, ry * u.y, rz * u.z};
                g.inner[row][j] = {ax * u.x, ay * u.y, az * u.z};
                g.outerN[row][j] = unit;
                g.innerN[row][j] = negatedVec(unit);
            }
        }

    // The fruit body: parallels at 0..e-1 latitude steps between its poles.
    for (int j = 0; j <= d; ++j) {
        g.fruit[0][j] = {0, ay, 0};
        g.fruitN[0][j] = {0, 1, 0};
        g.fruit[e + 1][j] = {0, -ay, 0};
        g.fruitN[e + 1][j] = {0, -1, 0};
    }
    for (int i = 1; i <= e; ++i) {
        const float s = float(std::sin(double(lat[i - 1]))), c = float(std::cos(double(lat[i - 1])));
        for (int j = 0; j <= d; ++j) {
            const Vec3 u{float(s * std::sin(double(lon[j]))), c, float(s * std::cos(double(lon[j])))};
            g.fruit[i][j] = {ax * u.x, ay * u.y, az * u.z};
            g.fruitN[i][j] = j % (d / 8) == 0 ? negatedVec(u) : u;
        }
    }

    if (flip)
        for (int row = 0; row < 2 * e + 2; ++row)
            for (int j = 0; j <= d; ++j)
                if (flipped(row, j, e, d))
                    g.outerN[row][j] = negatedVec(g.outerN[row][j]);
    return g;
}

std::string exactly(const Vec3& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%a, %a, %a)", v.x, v.y, v.z);
    return text;
}

// The first entry whose bits differ, or success.
testing::AssertionResult sameGrid(const char* name, const MeshGrid& built, const Table& expected)
{
    if (built.rowCount != std::int32_t(expected.size()) ||
        built.columnCount != std::int32_t(expected[0].size()))
        return testing::AssertionFailure() << name << " has " << built.rowCount << " x " << built.columnCount;
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t j = 0; j < expected[i].size(); ++j)
            if (!sameBits(built[std::int32_t(i)][std::int32_t(j)], expected[i][j]))
                return testing::AssertionFailure()
                       << name << "[" << i << "][" << j << "] is " << exactly(built[std::int32_t(i)][std::int32_t(j)])
                       << ", recomputed " << exactly(expected[i][j]);
    return testing::AssertionSuccess();
}

struct Case {
    const char* what;
    float rx, ry, rz;
    int bands, slices, turns;
    bool flip;
};

// The default shape unpeeled, with one, five and the most turns the keys
// allow (2k + 2 < bands); stretched and flattened semi-axes; dense and
// coarse counts; an odd band count, whose running latitude overshoots pi;
// the checker on.
const Case cases[] = {
    {"start-up", 2.0f, 2.0f, 2.0f, 36, 48, 0, false},
    {"one turn", 2.0f, 2.0f, 2.0f, 36, 48, 1, false},
    {"five turns", 2.0f, 2.0f, 2.0f, 36, 48, 5, false},
    {"most turns", 2.0f, 2.0f, 2.0f, 36, 48, 16, false},
    {"stretched", 2.5f, 1.7f, 2.0f, 36, 48, 8, false},
    {"flattened", 2.0f, 1.0f, 2.0f, 36, 48, 12, false},
    {"tall and thin", 1.2f, 3.2f, 0.9f, 36, 72, 5, false},
    {"dense", 2.0f, 2.0f, 2.0f, 54, 96, 10, false},
    {"coarse", 2.0f, 2.0f, 2.0f, 6, 24, 1, false},
    {"many slices", 2.0f, 2.0f, 2.0f, 36, 1200, 5, false},
    {"odd bands, checker", 1.6f, 2.4f, 2.1f, 33, 24, 5, true},
    {"checker unpeeled", 2.0f, 2.0f, 2.0f, 36, 48, 0, true},
    {"checker on the ribbon", 2.0f, 2.0f, 2.0f, 36, 48, 16, true},
};

using ExactGridsTest = MeshTest;

}  // namespace

TEST_F(ExactGridsTest, EveryGridHoldsTheRunningSumsBitForBit)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flipPattern = c.flip ? 1 : 0;
        build(c.turns, c.rx, c.ry, c.rz, c.slices, c.bands);
        const Grids g = recompute(c.rx, c.ry, c.rz, c.slices, c.bands, c.turns, c.flip);
        EXPECT_TRUE(sameGrid("outerVerts", outerVerts, g.outer));
        EXPECT_TRUE(sameGrid("outerNormals", outerNormals, g.outerN));
        EXPECT_TRUE(sameGrid("innerVerts", innerVerts, g.inner));
        EXPECT_TRUE(sameGrid("innerNormals", innerNormals, g.innerN));
        EXPECT_TRUE(sameGrid("fruitVerts", fruitVerts, g.fruit));
        EXPECT_TRUE(sameGrid("fruitNormals", fruitNormals, g.fruitN));
    }
}

// The recomputation against the closed forms: curve t at latitude
// (t + j/d) pi/e on the fruit, or lifted to ry cos T + sag (1 - sin/sin T) on
// the cone cut at T = k pi/e; the fruit's parallels at (i-1) pi/e.
TEST_F(ExactGridsTest, RecomputationLiesOnTheClosedFormSurfaces)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Grids g = recompute(c.rx, c.ry, c.rz, c.slices, c.bands, c.turns, c.flip);
        const int e = c.bands, d = c.slices, k = c.turns;
        const double cut = k * kPi / e, size = std::max({c.rx, c.ry, c.rz});
        // The running sums drift from the products by up to a few units in
        // the last place per addition.
        const double tolerance = 2e-7 * size * (d + e);
        for (int t = 0; t < e; ++t)
            for (int j = 0; j <= d; j += 1 + d / 50) {
                const double theta = (t + double(j) / d) * kPi / e, phi = 2.0 * kPi * j / d;
                Vec3 p = ellipsoidPoint(c.rx, c.ry, c.rz, theta, phi);
                if (t < k)
                    p.y = float(c.ry * std::cos(cut) + c.ry * std::sin(cut) * std::sin(cut) / std::cos(cut) *
                                                          (1.0 - std::sin(theta) / std::sin(cut)));
                EXPECT_VEC_NEAR(g.outer[2 * t + 1][j], p, tolerance) << "curve " << t << " column " << j;
            }
        for (int i = 1; i <= e; ++i)
            EXPECT_VEC_NEAR(g.fruit[i][d / 3],
                            ellipsoidPoint(c.rx - 0.1, c.ry - 0.1, c.rz - 0.1, (i - 1) * kPi / e,
                                           2.0 * kPi * (d / 3) / d),
                            tolerance)
                << "parallel " << i;
    }
}
