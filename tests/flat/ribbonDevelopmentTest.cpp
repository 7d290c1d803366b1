// The ribbon unrolled from its cone: every edge of the grid keeps its 3-D
// length, every turn its width on the fruit; on a round fruit the whole lies
// in the cone's own sector, whose angle and radius follow from the cut
// latitude alone; no piece lies over itself, and where a band would, it is
// cut into pieces with matching marks.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>

#include "flat/flatTemplate.h"
#include "flat/ribbonDevelopment.h"
#include "meshShapes.h"
#include "piConstant.h"
#include "sceneStateGuard.h"

// A shape by its name in the tests' output.
void PrintTo(const MeshShape& shape, std::ostream* out) { *out << shape.what; }

namespace {

double distance3(const Vec3& a, const Vec3& b)
{
    return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                     double(a.z - b.z) * (a.z - b.z));
}

double distance2(const FlatPoint& a, const FlatPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The grid point of station s on the upper (row 2t) or lower (row 2t+1) edge.
const Vec3& gridPoint(std::int32_t s, bool lower)
{
    const std::int32_t t = std::min(s / sliceCount, peeledTurns - 1), j = s - t * sliceCount;
    return outerVerts[2 * t + (lower ? 1 : 0)][j];
}

// Lengths in float grids are good to a few parts in ten million of the
// model's size; where one turn ends and the next begins, the flat ribbon has
// one point for the two the grids hold there, which their running sums leave
// up to about 1e-5 of the model's size apart (the files weld them too).
void expectSameLength(double flat, double solid, const std::string& what)
{
    EXPECT_NEAR(flat, solid, 2e-6 * (1.0 + solid) + 4e-5) << what;
}

class RibbonDevelopmentTest : public ::testing::TestWithParam<MeshShape> {
protected:
    SceneStateGuard guard;
};

TEST_P(RibbonDevelopmentTest, EdgesKeepTheirLengthsAndPiecesLieFlat)
{
    buildShape(GetParam());
    FlatRibbon flat;
    std::string error;
    ASSERT_TRUE(developRibbon(flat, error)) << error;
    ASSERT_EQ(flat.stationCount(), peeledTurns * sliceCount + 1);

    // Along both edges, within each turn, and down every column: the 3-D
    // edge's length. The column's length is the turn's width there.
    for (std::int32_t s = 0; s + 1 < flat.stationCount(); ++s) {
        for (const bool lower : {false, true}) {
            const auto& edge = lower ? flat.lower : flat.upper;
            expectSameLength(distance2(edge[std::size_t(s)], edge[std::size_t(s) + 1]),
                             distance3(gridPoint(s, lower), gridPoint(s + 1, lower)),
                             std::string(lower ? "lower" : "upper") + " edge at station " + std::to_string(s));
        }
    }
    for (std::int32_t s = 0; s < flat.stationCount(); ++s)
        expectSameLength(distance2(flat.upper[std::size_t(s)], flat.lower[std::size_t(s)]),
                         distance3(gridPoint(s, false), gridPoint(s, true)), "width at station " + std::to_string(s));

    // The pieces follow each other from the tip to the cut ring, and each
    // lies flat with its glue tab.
    ASSERT_FALSE(flat.pieces.empty());
    EXPECT_EQ(flat.pieces.front().first, 0);
    EXPECT_EQ(flat.pieces.back().last, flat.stationCount() - 1);
    for (std::size_t i = 0; i < flat.pieces.size(); ++i) {
        EXPECT_LT(flat.pieces[i].first, flat.pieces[i].last);
        if (i > 0) {
            EXPECT_EQ(flat.pieces[i].first, flat.pieces[i - 1].last);
        }
        EXPECT_FALSE(outlineCrossesItself(pieceOutline(flat, flat.pieces[i], true))) << "piece " << i + 1;
    }
}

// The shapes of the mesh suites with a turn peeled: round with 1, 8 and 16
// turns (the most at 36 bands), stretched, flattened, dense, coarse, odd,
// thin and with many slices.
std::vector<MeshShape> peeledShapes()
{
    std::vector<MeshShape> shapes;
    for (const MeshShape& shape : meshShapes)
        if (shape.turns >= 1)
            shapes.push_back(shape);
    return shapes;
}

INSTANTIATE_TEST_SUITE_P(Shapes, RibbonDevelopmentTest, ::testing::ValuesIn(peeledShapes()),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// On a sphere of radius R cut at latitude t the tangent cone's half-angle a
// is pi/2 - t, and its generator from the tip to the cut ring is R tan t long.
// Unrolled, a full turn of the cone is a sector of angle 2 pi sin a = 2 pi
// cos t; d columns a 2 pi / d apart on the cone are 2 asin(sin a sin(pi/d))
// apart at its tip.
TEST(RibbonOnASphere, LiesInTheConesSectorAndKeepsTheFruitsWidths)
{
    const struct {
        float radius;
        std::int32_t bands, slices, turns;
    } cases[] = {{2.0f, 36, 48, 1}, {2.0f, 36, 48, 8}, {2.0f, 36, 48, 16}, {1.5f, 54, 96, 4}, {2.0f, 18, 48, 1}};
    for (const auto& c : cases) {
        SceneStateGuard guard;
        buildShape({"sphere", c.radius, c.radius, c.radius, c.bands, c.slices, c.turns});
        FlatRibbon flat;
        std::string error;
        ASSERT_TRUE(developRibbon(flat, error)) << error;
        const std::string what = std::to_string(c.turns) + " turns of " + std::to_string(c.bands) + " bands";
        const double cut = c.turns * kPi / c.bands, sinA = std::cos(cut);
        const double slant = c.radius * std::tan(cut);
        const double columnAngle = 2.0 * std::asin(sinA * std::sin(kPi / c.slices));
        EXPECT_NEAR(flat.turnAngle, c.slices * columnAngle, 1e-5) << what;
        EXPECT_LE(flat.turnAngle, 2.0 * kPi * sinA) << what;
        EXPECT_NEAR(flat.slantLength, slant, 2e-6 * c.radius) << what;
        for (std::int32_t s = 0; s < flat.stationCount(); ++s) {
            for (const FlatPoint& p : {flat.upper[std::size_t(s)], flat.lower[std::size_t(s)]}) {
                EXPECT_LE(std::hypot(p.x, p.y), slant * (1.0 + 1e-6)) << what << ", station " << s;
                // The angle about the tip, unwound: within the turns' sectors.
                const double unwound = flat.angle[std::size_t(s)];
                EXPECT_GE(unwound, 0.0);
                EXPECT_LE(unwound, c.turns * 2.0 * kPi * sinA) << what;
                if (std::hypot(p.x, p.y) > 1e-6) {
                    EXPECT_NEAR(std::remainder(std::atan2(p.y, p.x) - unwound, 2.0 * kPi), 0.0, 1e-9);
                }
            }
            // The turn's width: the chord on the fruit between the curves
            // that bound it on one meridian, a band apart (from the pole on
            // the first turn).
            const std::int32_t t = std::min(s / c.slices, c.turns - 1), j = s - t * c.slices;
            const double spread = t == 0 ? j * kPi / c.bands / c.slices : kPi / c.bands;
            EXPECT_NEAR(distance2(flat.upper[std::size_t(s)], flat.lower[std::size_t(s)]),
                        2.0 * c.radius * std::sin(spread / 2.0), 1e-5 * c.radius)
                << what << ", station " << s;
        }
    }
}

TEST(RibbonDevelopment, NothingPeeledIsNoRibbon)
{
    SceneStateGuard guard;
    buildShape(meshShapes[0]);
    FlatRibbon flat;
    std::string error;
    EXPECT_FALSE(developRibbon(flat, error));
    EXPECT_EQ(error, "no turn is peeled: there is no ribbon to lay flat");
}

// A band that winds twice round its centre at one distance would lie over
// itself: it is cut where a piece would begin to, every piece lies flat, and
// each cut carries one letter on both of its sides.
TEST(RibbonPieces, AnOverlappingBandIsCutWithMatchingMarks)
{
    FlatRibbon band;
    band.turns = 2;
    band.slices = 24;
    const std::int32_t stations = band.stationCount();
    for (std::int32_t s = 0; s < stations; ++s) {
        const double angle = 2.0 * kPi * s / band.slices;
        band.angle.push_back(angle);
        band.upper.push_back({std::cos(angle), std::sin(angle)});
        band.lower.push_back({1.2 * std::cos(angle), 1.2 * std::sin(angle)});
        band.upper3d.push_back(1.0);
        band.lower3d.push_back(1.2);
    }
    band.tab.assign(std::size_t(stations), FlatPoint{});
    band.tabFirst = 1;
    band.tabLast = 0;
    ASSERT_TRUE(outlineCrossesItself(pieceOutline(band, {0, stations - 1}, false)));
    splitIntoFlatPieces(band);
    ASSERT_GE(band.pieces.size(), 2u);
    for (const RibbonPiece& piece : band.pieces) {
        EXPECT_FALSE(outlineCrossesItself(pieceOutline(band, piece, true)));
        // As long as it can be: one column more would cross.
        if (piece.last < stations - 1) {
            EXPECT_TRUE(outlineCrossesItself(pieceOutline(band, {piece.first, piece.last + 1}, true)));
        }
    }

    const FlatTemplate drawing = layOutRibbonTemplate(band, 10.0, "band");
    std::multiset<std::string> letters;
    std::size_t marks = 0;
    for (const TemplateLine& line : drawing.lines)
        marks += line.ink == TemplateInk::mark;
    for (const TemplateText& text : drawing.texts)
        if (text.text.size() <= 2 && text.text != "")
            letters.insert(text.text);
    EXPECT_EQ(marks, 2 * (band.pieces.size() - 1));
    for (std::size_t cut = 0; cut + 1 < band.pieces.size(); ++cut)
        EXPECT_EQ(letters.count(std::string(1, char('A' + cut))), 2u) << "cut " << cut;
}

}  // namespace
