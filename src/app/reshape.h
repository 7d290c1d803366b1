// Viewport and perspective projection for the window's size.
#pragma once

// Reshape callback; also called once at start-up with the requested size
// (app/startup.h). Its figures are the camera's (app/camera.h).
void reshape(int width, int height);
