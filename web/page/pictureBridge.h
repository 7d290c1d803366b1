// The page's view of the picture (web/page/pictureBridge.cpp), as the rest
// of the bridge needs it.
#pragma once

// Hands the picture's zoom and shift to the GL layer before a frame: the
// page's chosen view, or the fit, refreshed first when the mesh, the lift or
// the canvas's size has changed since it was last taken.
void preparePicture();
