// What the WebGL device tells the page beyond device.h: the time spent in
// its WebGL calls, so that a frame's time can be split into the page's own
// work and the handing over to the browser's renderer, and what it keeps.
#pragma once

#include <cstdint>

// Milliseconds spent inside WebGL calls since the last reset. A call may
// return only once the renderer has taken its data, so this includes waits
// for the renderer.
double deviceWebglMilliseconds();
// Milliseconds spent placing the strips' vertices in the store, comparing
// them with those the GPU holds, since the last reset.
double deviceCompareMilliseconds();
void resetDeviceMilliseconds();

// With drawing off, a frame makes no WebGL call at all (no upload, no
// draw): it then costs only the page's own work (for the benchmark).
void setDeviceDrawing(bool on);

// Whether a frame drawn now would be drawn at once: false while two frames
// are still being drawn (the next would wait for the older). A frame loop
// that asks first never waits and never gets ahead of the renderer.
bool deviceFrameDue();

// The bytes of vertices the GPU holds, and those the device keeps on the
// CPU to compare the next frame's with.
std::int64_t deviceGpuVertexBytes();
std::int64_t deviceComparedBytes();
