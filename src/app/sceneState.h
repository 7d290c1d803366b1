// The scene state: every setting the viewer draws and rebuilds from.
//
// One process-wide instance, plain variables read and assigned directly by the
// mesh build, the frame and the key handlers. All of them start at their
// defaults by static initialisation. A copy of them all can be taken and put
// back (SceneSnapshot, at the end): a replay of keys does so when it refuses
// a key or only measures the keys' work.
//
// GL enumerants are held as 32-bit unsigned values (GLenum is unsigned int), so
// that this header, and the mesh code that includes it, needs no GL header.
#pragma once

#include <cstdint>

// Shape of the fruit: an ellipsoid centred on the model origin, poles on y.
extern float radiusX;
extern float radiusY;
extern float radiusZ;
extern const float radiusStepX;
extern const float radiusStepY;
extern const float radiusStepZ;
extern const float peelThickness;  // the rind: inner face and fruit body are smaller by this

// Density and peeling.
extern std::int32_t bandCount;    // latitude bands pole to pole = turns of the spiral
extern std::int32_t sliceCount;   // longitude slices around the axis
extern std::int32_t peeledTurns;  // turns from the top lifted onto the tangent cone
extern std::int32_t peelStep;     // turns added or removed by one "U" / "D"
extern std::int32_t flipPattern;  // 1: the build inverts outer normals in a checker

// Drawing modes.
extern std::uint32_t stripPrimitive;           // GL_QUAD_STRIP or GL_TRIANGLE_STRIP
extern std::uint32_t polygonMode;              // GL_FILL or GL_LINE
extern const std::uint32_t initialShadeModel;  // GL_SMOOTH, set once at start-up
extern std::int32_t flatShading;               // shade model the "f" key last set

// Lights.
extern std::int32_t light0On;
extern std::int32_t light1On;
extern std::int32_t centreLightMode;  // 1: both lights at the fruit's centre

// Spin and animation (angles and speeds in degrees).
extern std::int32_t animating;
extern float angleX;
extern float angleY;
extern float spinSpeedX;
extern float spinSpeedY;
extern const float spinStep;
extern std::int32_t spinDirX;      // -1 or +1
extern std::int32_t spinDirY;
extern std::int32_t spinDirFreeX;  // 1: the next up/down arrow picks spinDirX
extern std::int32_t spinDirFreeY;  // 1: the next left/right arrow picks spinDirY

// Vertical position, and the tangent cone of the last build with turns peeled.
extern float lift;  // the model is drawn this much lower
extern const float liftStep;
extern float coneSag;   // apex height above the cut ring's plane
extern float coneBase;  // height of the cut ring's plane

// A copy of every setting that a key or a frame can change (the constants
// aside), to put the scene back exactly as it was.
struct SceneSnapshot {
    float radiusX, radiusY, radiusZ;
    std::int32_t bandCount, sliceCount, peeledTurns, peelStep, flipPattern;
    std::uint32_t stripPrimitive, polygonMode;
    std::int32_t flatShading, light0On, light1On, centreLightMode;
    std::int32_t animating;
    float angleX, angleY, spinSpeedX, spinSpeedY;
    std::int32_t spinDirX, spinDirY, spinDirFreeX, spinDirFreeY;
    float lift, coneSag, coneBase;
};

// The one list of the settings a snapshot holds: calls
// visit(name, setting, member) for each, with its name, the process-wide
// variable and its place in a SceneSnapshot (a pointer to member). Copying,
// restoring and comparing snapshots all walk this list.
template <typename Visit>
void forEachSetting(Visit&& visit)
{
    visit("radiusX", radiusX, &SceneSnapshot::radiusX);
    visit("radiusY", radiusY, &SceneSnapshot::radiusY);
    visit("radiusZ", radiusZ, &SceneSnapshot::radiusZ);
    visit("bandCount", bandCount, &SceneSnapshot::bandCount);
    visit("sliceCount", sliceCount, &SceneSnapshot::sliceCount);
    visit("peeledTurns", peeledTurns, &SceneSnapshot::peeledTurns);
    visit("peelStep", peelStep, &SceneSnapshot::peelStep);
    visit("flipPattern", flipPattern, &SceneSnapshot::flipPattern);
    visit("stripPrimitive", stripPrimitive, &SceneSnapshot::stripPrimitive);
    visit("polygonMode", polygonMode, &SceneSnapshot::polygonMode);
    visit("flatShading", flatShading, &SceneSnapshot::flatShading);
    visit("light0On", light0On, &SceneSnapshot::light0On);
    visit("light1On", light1On, &SceneSnapshot::light1On);
    visit("centreLightMode", centreLightMode, &SceneSnapshot::centreLightMode);
    visit("animating", animating, &SceneSnapshot::animating);
    visit("angleX", angleX, &SceneSnapshot::angleX);
    visit("angleY", angleY, &SceneSnapshot::angleY);
    visit("spinSpeedX", spinSpeedX, &SceneSnapshot::spinSpeedX);
    visit("spinSpeedY", spinSpeedY, &SceneSnapshot::spinSpeedY);
    visit("spinDirX", spinDirX, &SceneSnapshot::spinDirX);
    visit("spinDirY", spinDirY, &SceneSnapshot::spinDirY);
    visit("spinDirFreeX", spinDirFreeX, &SceneSnapshot::spinDirFreeX);
    visit("spinDirFreeY", spinDirFreeY, &SceneSnapshot::spinDirFreeY);
    visit("lift", lift, &SceneSnapshot::lift);
    visit("coneSag", coneSag, &SceneSnapshot::coneSag);
    visit("coneBase", coneBase, &SceneSnapshot::coneBase);
}

// Every setting as it stands, and every setting put back from a snapshot.
// Only the settings: the grids stay as they are, and GL state that a key set
// (a light switched on, the shade model) is not the snapshot's to restore.
SceneSnapshot takeSceneSnapshot();
void restoreSceneSnapshot(const SceneSnapshot& snapshot);
