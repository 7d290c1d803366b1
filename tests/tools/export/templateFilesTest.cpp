// The paper template's SVG read back: its user unit is the millimetre, each
// piece has its cutting line and its own outline as closed paths with their
// ids, and the outlines are as long as the ribbon's border on the cone (and
// its cuts, where a band that would lie over itself is cut into pieces) at
// the scale of the printed model of the height asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/sceneState.h"
#include "exportTestSupport.h"
#include "flat/ribbonDevelopment.h"
#include "input/keyReplay.h"
#include "input/keyText.h"
#include "mesh/peelMesh.h"

namespace {

using namespace exportTest;

double distance3(const Vec3& a, const Vec3& b)
{
    return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                     double(a.z - b.z) * (a.z - b.z));
}

// The border of the ribbon on the cone, from the grids the keys leave: the
// upper edge of every turn from the tip, the step down to the cut ring at
// the end, the lower edge back to the tip.
double ribbonBorder(const std::string& keys, double& modelHeight)
{
    std::vector<KeyPress> presses;
    std::string error;
    EXPECT_TRUE(parseKeySequence(keys, presses, error)) << error;
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    EXPECT_EQ(replayKeys(presses, error), ReplayOutcome::done) << error;
    const std::int32_t k = peeledTurns, d = sliceCount;
    double border = 0.0;
    for (std::int32_t t = 0; t < k; ++t)
        for (std::int32_t j = 0; j < d; ++j)
            border += distance3(outerVerts[2 * t][j], outerVerts[2 * t][j + 1]) +
                      distance3(outerVerts[2 * t + 1][j], outerVerts[2 * t + 1][j + 1]);
    border += distance3(outerVerts[2 * k - 2][d], outerVerts[2 * k - 1][d]);
    // The model stands from the bottom pole up to the cone's tip.
    modelHeight = double(outerVerts[0][0].y) + radiusY;
    return border;
}

// The path with this id: its corners, and whether it is closed.
std::vector<std::pair<double, double>> svgPath(const std::string& svg, const std::string& id, bool& closed)
{
    std::vector<std::pair<double, double>> corners;
    const std::size_t at = svg.find("<path id=\"" + id + "\"");
    if (at == std::string::npos)
        return corners;
    const std::size_t d = svg.find(" d=\"", at), end = svg.find('"', d + 4);
    std::istringstream data(svg.substr(d + 4, end - d - 4));
    std::string word;
    closed = false;
    while (data >> word) {
        if (word == "Z") {
            closed = true;
            break;  // cairo repeats the first corner after Z
        }
        if (word == "M" || word == "L") {
            double x = 0.0, y = 0.0;
            data >> x >> y;
            corners.emplace_back(x, y);
        } else {
            ADD_FAILURE() << id << ": a path command other than M, L and Z: " << word;
            break;
        }
    }
    return corners;
}

double closedLength(const std::vector<std::pair<double, double>>& corners)
{
    double length = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % corners.size()];
        length += std::hypot(b.first - a.first, b.second - a.second);
    }
    return length;
}

TEST(TemplateSvg, OutlinesInMillimetresAsLongAsOnTheCone)
{
    const struct {
        const char* keys;
        float heightMm;
    } cases[] = {{"u", 80.0f}, {"u*8", 80.0f}, {"u*8", 150.0f}, {"u*16", 60.0f}, {"x*5 u*4", 80.0f}, {"W*6 N*2 u*4", 100.0f}};
    const SceneSnapshot startUp = takeSceneSnapshot();
    for (const auto& c : cases) {
        restoreSceneSnapshot(startUp);
        SCOPED_TRACE(std::string("keys ") + c.keys + ", " + std::to_string(c.heightMm) + " mm");
        ScratchDir dir;
        const ToolRun run = runExport(dir.path(), std::string("--keys '") + c.keys + "' --height-mm " +
                                                      std::to_string(c.heightMm) + " --output t.svg");
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const std::string svg = readFile(dir.path() / "t.svg");

        // width="Wmm" height="Hmm" viewBox="0 0 W H": a user unit is a millimetre.
        std::smatch size;
        ASSERT_TRUE(std::regex_search(svg, size,
                                      std::regex("width=\"([0-9.]+)mm\" height=\"([0-9.]+)mm\" viewBox=\"0 0 "
                                                 "([0-9.]+) ([0-9.]+)\"")))
            << svg.substr(0, 300);
        EXPECT_EQ(size[1], size[3]);
        EXPECT_EQ(size[2], size[4]);

        double modelHeight = 0.0;
        double border = ribbonBorder(c.keys, modelHeight);
        // Where the band would lie over itself it is cut along a column
        // into pieces: each cut is a side of the pieces on both sides of it.
        FlatRibbon flat;
        std::string error;
        ASSERT_TRUE(developRibbon(flat, error)) << error;
        for (std::size_t n = 1; n < flat.pieces.size(); ++n) {
            const std::int32_t s = flat.pieces[n].first, t = std::min(s / sliceCount, peeledTurns - 1);
            const std::int32_t j = s - t * sliceCount;
            border += 2.0 * distance3(outerVerts[2 * t][j], outerVerts[2 * t + 1][j]);
        }
        border *= c.heightMm / modelHeight;

        double outlines = 0.0;
        for (std::size_t n = 1; n <= flat.pieces.size(); ++n) {
            const std::string number = std::to_string(n);
            bool closed = false;
            const auto outline = svgPath(svg, "ribbon-" + number, closed);
            ASSERT_FALSE(outline.empty()) << "no ribbon-" << number;
            EXPECT_TRUE(closed);
            outlines += closedLength(outline);
            // The cutting line goes round the glue tab too, where there is one.
            const auto cut = svgPath(svg, "cut-" + number, closed);
            ASSERT_FALSE(cut.empty()) << "no cut-" << number;
            EXPECT_TRUE(closed);
            EXPECT_GE(closedLength(cut), closedLength(outline) - 1e-3);
            if (peeledTurns == 1) {
                EXPECT_NEAR(closedLength(cut), closedLength(outline), 1e-3) << "no tab on one turn";
            }
        }
        const std::string beyond = std::to_string(flat.pieces.size() + 1);
        EXPECT_EQ(svg.find("id=\"ribbon-" + beyond + "\""), std::string::npos);
        EXPECT_EQ(svg.find("id=\"cut-" + beyond + "\""), std::string::npos);
        EXPECT_NEAR(outlines, border, 0.005 * border);
    }
}

}  // namespace
