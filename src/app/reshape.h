// Viewport and perspective projection for the window's size.
#pragma once

// The projection's figures: a vertical field of view of 60 degrees, and the
// near and far planes 1 and 30 units in front of the eye. The model stands
// between them (render/display.h places it).
constexpr double viewFieldOfViewY = 60.0;  // degrees
constexpr double viewNear = 1.0;
constexpr double viewFar = 30.0;

// Reshape callback; also called once by main with the requested size.
void reshape(int width, int height);
