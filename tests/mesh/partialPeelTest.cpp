// The continuous peel: whole turns are the viewer's mesh to the bit; inside
// a turn the lifted part stands on the cone that touches the fruit along the
// cut's parallel, checked against the ellipsoid's closed forms.
#include "countingAllocator.h"
#include "meshTestSupport.h"
#include "mesh/partialPeel.h"

#include <vector>

namespace {

struct Shape {
    float rx, ry, rz;
    int slices, bands;
};

const Shape shapes[] = {
    {2.0f, 2.0f, 2.0f, 48, 36},  // the defaults: a sphere
    {2.5f, 1.5f, 2.0f, 48, 36},  // three different semi-axes
    {1.2f, 3.1f, 1.2f, 24, 21},  // a tall spheroid, few slices
    {3.0f, 2.0f, 1.4f, 72, 12},  // flat, few bands
};

std::vector<Vec3> gridCopy(const MeshGrid& g)
{
    std::vector<Vec3> out;
    for (int r = 0; r < g.rowCount; ++r)
        for (int c = 0; c < g.columnCount; ++c)
            out.push_back(g[r][c]);
    return out;
}

std::vector<std::vector<Vec3>> allGrids()
{
    std::vector<std::vector<Vec3>> out;
    for (const MeshGrid* g : {&outerVerts, &outerNormals, &innerVerts, &innerNormals, &fruitVerts, &fruitNormals})
        out.push_back(gridCopy(*g));
    return out;
}

bool sameGridBits(const std::vector<std::vector<Vec3>>& a, const std::vector<std::vector<Vec3>>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t g = 0; g < a.size(); ++g) {
        if (a[g].size() != b[g].size())
            return false;
        for (std::size_t i = 0; i < a[g].size(); ++i)
            if (!sameBits(a[g][i], b[g][i]))
                return false;
    }
    return true;
}

// The cut's latitude and longitude as closed forms: K bands and j spiral
// steps down, j longitude steps round.
double cutTheta(const Shape& s, int turns, int column)
{
    return kPi / s.bands * (turns + double(column) / s.slices);
}
double columnPhi(const Shape& s, int column)
{
    return 2.0 * kPi * column / s.slices;
}

double horizontal(const Vec3& p)
{
    return std::hypot(double(p.x), double(p.z));
}

}  // namespace

using PartialPeelTest = MeshTest;

TEST_F(PartialPeelTest, WholeTurnsAreTheViewersMeshToTheBit)
{
    for (const Shape& s : shapes) {
        for (int flip : {0, 1}) {
            for (int turns : {0, 1, mostTurnsForBands(s.bands) / 2, mostTurnsForBands(s.bands)}) {
                SCOPED_TRACE(testing::Message() << s.rx << "," << s.ry << "," << s.rz << " " << s.slices
                                                << "x" << s.bands << " turns " << turns << " flip " << flip);
                flipPattern = flip;
                coneSag = 0.5f;
                coneBase = 1.5f;
                build(turns, s.rx, s.ry, s.rz, s.slices, s.bands);
                const auto viewer = allGrids();
                const float sag = coneSag, base = coneBase;

                coneSag = 0.5f;
                coneBase = 1.5f;
                peeledTurns = 3;  // neither read nor changed
                ASSERT_TRUE(buildPeelMeshAt(s.rx, s.ry, s.rz, s.slices, s.bands, std::int64_t(turns) * s.slices));
                EXPECT_EQ(peeledTurns, 3);
                EXPECT_TRUE(sameGridBits(allGrids(), viewer));
                EXPECT_EQ(coneSag, sag);
                EXPECT_EQ(coneBase, base);
            }
        }
    }
}

TEST_F(PartialPeelTest, PositionsPastTheMostAreRefusedAndBuildNothing)
{
    EXPECT_EQ(mostTurnsForBands(36), 16);
    EXPECT_EQ(mostTurnsForBands(5), 1);
    EXPECT_EQ(mostTurnsForBands(4), 0);
    build(2);
    const Vec3 before = outerVerts[3][5];
    EXPECT_FALSE(buildPeelMeshAt(2, 2, 2, 48, 36, 16 * 48 + 1));
    EXPECT_FALSE(buildPeelMeshAt(2, 2, 2, 48, 36, -1));
    EXPECT_TRUE(sameBits(outerVerts[3][5], before));
    EXPECT_TRUE(buildPeelMeshAt(2, 2, 2, 48, 36, 16 * 48));
}

// Inside a turn: the cone through the cut column touches the fruit there,
// with the fruit's slope; lifted columns keep the fruit's widths; what is not
// lifted lies on the fruit.
TEST_F(PartialPeelTest, InsideATurnTheLiftedPartStandsOnTheTouchingCone)
{
    for (const Shape& s : shapes) {
        const int most = mostTurnsForBands(s.bands);
        for (int turns : {0, 1, most - 1}) {
            for (int column : {1, s.slices / 3, s.slices - 1}) {
                SCOPED_TRACE(testing::Message() << s.rx << "," << s.ry << "," << s.rz << " " << s.slices << "x"
                                                << s.bands << " at " << turns << " + " << column);
                ASSERT_TRUE(buildPeelMeshAt(s.rx, s.ry, s.rz, s.slices, s.bands,
                                            std::int64_t(turns) * s.slices + column));
                const double tc = cutTheta(s, turns, column), pc = columnPhi(s, column);
                const double tol = 2e-5 * (s.rx + s.ry + s.rz);

                // The cone's tip and the cut point, where it touches the fruit.
                EXPECT_NEAR(coneSag + coneBase, s.ry / std::cos(tc), tol);
                EXPECT_NEAR(coneBase, s.ry * std::cos(tc), tol);
                const Vec3& cut = outerVerts[2 * turns + 1][column];
                EXPECT_VEC_NEAR(cut, ellipsoidPoint(s.rx, s.ry, s.rz, tc, pc), tol);

                // Along the meridian half-plane of the cut column, the cone's
                // slope (tip to cut point) is the ellipsoid's there:
                // d(y)/d(rho) of (R sin t, b cos t) is -b sin t / (R cos t).
                const double rhoAxis = std::hypot(s.rx * std::sin(pc), s.rz * std::cos(pc));
                const double fruitSlope = -s.ry * std::sin(tc) / (rhoAxis * std::cos(tc));
                const double coneSlope = (cut.y - (coneSag + coneBase)) / horizontal(cut);
                EXPECT_NEAR(coneSlope, fruitSlope, 1e-4 * (1 + std::fabs(fruitSlope)));

                // Every lifted vertex: the fruit's x and z, moved up onto the
                // cone, whose height falls linearly with the reach from the
                // axis: in one half-plane the reach is proportional to sin t.
                for (int t = 0; t <= turns; ++t) {
                    const int last = t < turns ? s.slices : column;
                    for (int j = 0; j <= last; ++j) {
                        const double theta = kPi / s.bands * (t + double(j) / s.slices);
                        const Vec3 fruit = ellipsoidPoint(s.rx, s.ry, s.rz, theta, columnPhi(s, j));
                        const Vec3& v = outerVerts[2 * t + 1][j];
                        ASSERT_NEAR(v.x, fruit.x, tol) << "curve " << t << " column " << j;
                        ASSERT_NEAR(v.z, fruit.z, tol) << "curve " << t << " column " << j;
                        // The generator from the tip (0, ry / cos tc) to the
                        // touching ring (reach R sin tc, height ry cos tc).
                        const double tip = s.ry / std::cos(tc), ringY = s.ry * std::cos(tc);
                        const double share = horizontal(fruit) /
                                             (std::hypot(s.rx * std::sin(columnPhi(s, j)),
                                                         s.rz * std::cos(columnPhi(s, j))) * std::sin(tc));
                        ASSERT_NEAR(v.y, tip - (tip - ringY) * share, tol)
                            << "curve " << t << " column " << j;

                        // The width this column had on the fruit: from the
                        // curve above (the pole for turn 0).
                        if (t == 0 && j == 0)
                            continue;
                        const Vec3 above = t == 0 ? Vec3{0.0f, s.ry, 0.0f}
                                                  : ellipsoidPoint(s.rx, s.ry, s.rz, theta - kPi / s.bands,
                                                                   columnPhi(s, j));
                        ASSERT_NEAR(distance(outerVerts[2 * t][j], v), distance(above, fruit), tol)
                            << "width of turn " << t << " column " << j;
                    }
                }

                // After the cut, turn K lies on the fruit: its lower edge curve
                // K, its upper edge curve K-1 (the pole for turn 0).
                for (int j = column + 1; j <= s.slices; ++j) {
                    const double theta = kPi / s.bands * (turns + double(j) / s.slices);
                    EXPECT_VEC_NEAR(outerVerts[2 * turns + 1][j],
                                    ellipsoidPoint(s.rx, s.ry, s.rz, theta, columnPhi(s, j)), tol);
                    const Vec3 upper = turns == 0 ? Vec3{0.0f, s.ry, 0.0f}
                                                  : ellipsoidPoint(s.rx, s.ry, s.rz, theta - kPi / s.bands,
                                                                   columnPhi(s, j));
                    EXPECT_VEC_NEAR(outerVerts[2 * turns][j], upper, tol) << "column " << j;
                    EXPECT_VEC_NEAR(outerNormals[2 * turns][j], ellipsoidNormal(s.rx, s.ry, s.rz, upper), 1e-4)
                        << "column " << j;
                }
                // The strip has no crack where one lifted turn runs into the next.
                for (int t = 1; t <= turns; ++t) {
                    EXPECT_TRUE(sameBits(outerVerts[2 * t + 1][0], outerVerts[2 * t - 1][s.slices]));
                    EXPECT_TRUE(sameBits(innerVerts[2 * t][0], innerVerts[2 * t - 2][s.slices]));
                }
            }
        }
    }
}

TEST_F(PartialPeelTest, TheCutMovesDownAndTheTipRisesWithThePosition)
{
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.rx << "," << s.ry << "," << s.rz);
        double lastLatitude = -1.0, lastTip = -1.0;
        const std::int64_t most = std::int64_t(mostTurnsForBands(s.bands)) * s.slices;
        for (std::int64_t columns = 1; columns <= most; columns += std::max<std::int64_t>(1, s.slices / 7)) {
            ASSERT_TRUE(buildPeelMeshAt(s.rx, s.ry, s.rz, s.slices, s.bands, columns));
            const double latitude = peelCutLatitude(s.slices, s.bands, columns);
            EXPECT_GT(latitude, lastLatitude) << columns;
            EXPECT_GT(coneSag + coneBase, lastTip) << columns;
            EXPECT_NEAR(latitude, kPi / s.bands * double(columns) / s.slices, 1e-5);
            lastLatitude = latitude;
            lastTip = coneSag + coneBase;
        }
    }
}

TEST_F(PartialPeelTest, OutOfMemoryGivesEverythingBackAsTheViewersBuildDoes)
{
    const long rindGrid = 1 + 74 * 49 + 74, fruitGrid = 1 + 38 * 49 + 38;
    for (long block : {1L, 2 * rindGrid + 7, 4 * rindGrid + fruitGrid + 3}) {
        SCOPED_TRACE(block);
        buildPeelMeshAt(2, 2, 2, 48, 36, 5 * 48 + 20);
        const Vec3 expected = outerVerts[11][20];
        const float sag = coneSag, base = coneBase;
        coneSag = 0.25f;
        coneBase = 1.75f;
        releaseMesh();
        const long long live = liveHeapBlocks();
        const std::int64_t failures = outOfMemoryBuilds;

        failHeapAllocation(block);
        EXPECT_TRUE(buildPeelMeshAt(2, 2, 2, 48, 36, 5 * 48 + 20));
        failHeapAllocation(0);
        EXPECT_EQ(outOfMemoryBuilds, failures + 1);
        EXPECT_FALSE(meshPresent());
        EXPECT_EQ(liveHeapBlocks(), live) << "blocks leaked";
        EXPECT_EQ(coneSag, 0.25f);
        EXPECT_EQ(coneBase, 1.75f);

        EXPECT_TRUE(buildPeelMeshAt(2, 2, 2, 48, 36, 5 * 48 + 20));
        EXPECT_TRUE(sameBits(outerVerts[11][20], expected));
        EXPECT_EQ(coneSag, sag);
        EXPECT_EQ(coneBase, base);
    }
}

TEST_F(PartialPeelTest, TheFlipPatternMarksTheRowsAroundTheCutAsWholeTurnsHaveThem)
{
    // The pattern depends on the counts alone: the entries it negates inside
    // a turn are those it negates at whole turns, each once.
    const auto negatedEntries = [](std::int64_t columns) {
        flipPattern = 0;
        buildPeelMeshAt(2.5f, 1.5f, 2.0f, 48, 36, columns);
        const auto plain = gridCopy(outerNormals);
        flipPattern = 1;
        buildPeelMeshAt(2.5f, 1.5f, 2.0f, 48, 36, columns);
        const auto flipped = gridCopy(outerNormals);
        std::vector<bool> negated;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_TRUE(sameBits(flipped[i], plain[i]) || sameBits(flipped[i], negatedVec(plain[i]))) << i;
            negated.push_back(!sameBits(flipped[i], plain[i]));
        }
        return negated;
    };
    const auto whole = negatedEntries(4 * 48);
    EXPECT_EQ(negatedEntries(4 * 48 + 29), whole);
    EXPECT_EQ(negatedEntries(11), whole);
}
