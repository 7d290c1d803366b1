// The scene state: every setting the viewer draws and rebuilds from.
//
// One process-wide instance, plain variables read and assigned directly by the
// mesh build, the frame and the key handlers. All of them start at their
// defaults by static initialisation and are never reset as a whole.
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
