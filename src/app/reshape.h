// Viewport and perspective projection for the window's size.
#pragma once

// Reshape callback; also called once by main with the requested size.
void reshape(int width, int height);
