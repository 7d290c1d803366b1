// The scene in words, after keys pressed through the viewer's own handlers:
// each value is worked out here from what the keys do (steps of 0.05, 0.1,
// 0.2 degrees, three bands), not from the settings' formulas.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "app/sceneDescription.h"
#include "app/sceneState.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "sceneStateGuard.h"

namespace {

// Splits each line of describeScene() at its first tab into label and value. The text is made
// afresh on every call, so a lookup shows the settings as the last key left them. Looking up an
// absent label with [] gives an empty string, which then fails the comparison.
std::map<std::string, std::string> described()
{
    std::map<std::string, std::string> facts;
    std::istringstream lines(describeScene());
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        // EXPECT lets the loop go on: without a tab, npos + 1 wraps to 0 and the whole line
        // becomes both label and value.
        EXPECT_NE(tab, std::string::npos) << line;
        facts[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return facts;
}

// Keys go through the handler one at a time, left to right, so a later key acts on what the
// earlier ones left.
void press(const std::string& keys)
{
    for (const char key : keys)
        keyboard(static_cast<unsigned char>(key), 0, 0);
}

void arrows(int key, int times)
{
    for (int i = 0; i < times; ++i)
        specialKey(key, 0, 0);
}

}  // namespace

TEST(SceneDescriptionTest, StartUpInFull)
{
    SceneStateGuard guard;
    // Comparing the whole text also pins the order of the lines, the tabs and the final newline,
    // which the map in described() loses.
    EXPECT_EQ(describeScene(),
              "Turns peeled\t0 of at most 16\n"
              "Peel step\t1 turn a press\n"
              "Latitude bands\t36\n"
              "Longitude slices\t48\n"
              "Semi-axes x, y, z\t2.00, 2.00, 2.00\n"
              "Model height\t0.0\n"
              "Spin about the horizontal axis\t0.2\u00b0 a frame, near side down; the next Up or Down arrow chooses the way\n"
              "Spin about the fruit's axis\t0.2\u00b0 a frame, near side right; the next Left or Right arrow chooses the way\n"
              "Animation\toff; the arrows set the speeds, a starts the spin\n"
              "Shading\tsmooth\n"
              "Surfaces\tfilled\n"
              "Strips\tquad strips\n"
              "Light 0 (from the right)\ton\n"
              "Light 1 (from above)\ton\n"
              "Lights' placement\tdirectional\n"
              "Flip pattern\toff\n");
}

TEST(SceneDescriptionTest, ValuesFollowTheKeys)
{
    SceneStateGuard guard;
    press("uuuuuuuu");
    EXPECT_EQ(described()["Turns peeled"], "8 of at most 16");
    press("W");  // 39 bands: 18 turns fit, and the step becomes 39 / 12 = 3
    EXPECT_EQ(described()["Turns peeled"], "8 of at most 18");
    EXPECT_EQ(described()["Peel step"], "3 turns a press");
    EXPECT_EQ(described()["Latitude bands"], "39");
    press("NN");
    EXPECT_EQ(described()["Longitude slices"], "96");
    // From 2.00 in steps of 0.05: two up for x, one down for y, three up for z.
    press("XXyZZZ");
    EXPECT_EQ(described()["Semi-axes x, y, z"], "2.10, 1.95, 2.15");
    press("mmm");
    EXPECT_EQ(described()["Model height"], "-0.3");

    arrows(GLUT_KEY_UP, 3);  // chooses up, 0.2 + 3 x 0.2
    EXPECT_EQ(described()["Spin about the horizontal axis"], "0.8\u00b0 a frame, near side up");
    // The first Right chooses the way and adds: 0.2 + 2 x 0.2 = 0.6. Left then takes 0.2 off
    // without turning the spin round.
    arrows(GLUT_KEY_RIGHT, 2);
    arrows(GLUT_KEY_LEFT, 1);
    EXPECT_EQ(described()["Spin about the fruit's axis"], "0.4\u00b0 a frame, near side right");
    // Stopping also frees the direction, so the Down that follows chooses anew and counts from 0,
    // not from 0.8.
    press("0");
    EXPECT_EQ(described()["Spin about the horizontal axis"],
              "stopped; the next Up or Down arrow chooses the way");
    arrows(GLUT_KEY_DOWN, 1);
    EXPECT_EQ(described()["Spin about the horizontal axis"], "0.2\u00b0 a frame, near side down");
    press("a");
    EXPECT_EQ(described()["Animation"], "on");

    press("fpq1lb");
    // One snapshot serves all the checks; at() throws on a missing label.
    const auto facts = described();
    EXPECT_EQ(facts.at("Shading"), "flat");
    EXPECT_EQ(facts.at("Surfaces"), "outlines");
    EXPECT_EQ(facts.at("Strips"), "triangle strips");
    EXPECT_EQ(facts.at("Light 0 (from the right)"), "off");
    EXPECT_EQ(facts.at("Light 1 (from above)"), "on");
    EXPECT_EQ(facts.at("Lights' placement"), "both at the fruit's centre");
    EXPECT_EQ(facts.at("Flip pattern"), "on");
}

// "At most" is what u reaches at these bands, one turn a press from none.
TEST(SceneDescriptionTest, MostTurnsIsWhatPeelingReaches)
{
    SceneStateGuard guard;
    deferMeshBuilds = 1;  // the counts are all this needs
    for (std::int32_t bands = 3; bands <= 120; ++bands) {
        bandCount = bands;
        peelStep = 1;
        peeledTurns = 0;
        // As many presses as bands is more than the turns that fit (16 at 36 bands), so the
        // surplus presses must leave the count at its limit.
        for (int i = 0; i < bands; ++i)
            keyboard('u', 0, 0);
        EXPECT_EQ(maxPeeledTurns(bands), peeledTurns) << bands << " bands";
    }
    // Cleared so that no deferred build stays pending after the loop.
    deferMeshBuilds = 0;
    meshBuildDue = 0;
}
