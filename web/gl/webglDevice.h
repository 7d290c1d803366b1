// What the WebGL device tells the page beyond device.h: the time spent in
// its WebGL calls, so that a frame's time can be split into the page's own
// work and the handing over to the browser's renderer.
#pragma once

// Milliseconds spent inside WebGL calls since the last reset. A call may
// return only once the renderer has taken its data, so this includes waits
// for the renderer.
double deviceWebglMilliseconds();
void resetDeviceWebglMilliseconds();

// With drawing off, triangles and lines are dropped before any WebGL call:
// a frame then costs only the page's own work (for the benchmark).
void setDeviceDrawing(bool on);
