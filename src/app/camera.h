// The window and the eye that looks into it: the window's place and size on
// the screen, the perspective of the projection and how far in front of the
// eye the model stands. The viewer's reshape and frame use them, and so do
// the picture's fit, the shot tool and the benchmarks, for the same picture.
#pragma once

// The window as the viewer asks for it: its top-left corner on the screen and
// its size in pixels.
constexpr int windowX = 10;
constexpr int windowY = 60;
constexpr int windowWidth = 620;
constexpr int windowHeight = 160;

// The projection: a vertical field of view of 60 degrees, and the near and
// far planes 1 and 30 units in front of the eye.
constexpr double viewFieldOfViewY = 60.0;  // degrees
constexpr double viewNear = 1.0;
constexpr double viewFar = 30.0;

// How far in front of the eye the model's origin stands, before the lift
// lowers it: the frame moves the model this far along -z, well between the
// near and the far plane.
constexpr float modelDistance = 9.0f;
static_assert(viewNear < modelDistance && modelDistance < viewFar);
