// The viewer's start-up once its window exists, in two steps with the
// callbacks' registration between them (app/main.cpp):
//
//   setUpLightingAndProjection(width, height)  lights, then the first reshape
//   buildPeelMeshFromSettings()                the first mesh (mesh/peelMesh.h)
//
// The shot tool, the benchmarks and the browser layer's shot start the same
// way, at their own picture's size (the tools build the first mesh through
// the memory check of input/keyboard.h, which refuses one that does not fit).
#pragma once

// The lighting's one-time set-up of the window's context, then the viewport
// and projection for a window of this size, as before the first event.
void setUpLightingAndProjection(int width, int height);
