// The viewer's start-up once its window exists, in two steps with the
// callbacks' registration between them (app/main.cpp):
//
//   setUpLightingAndProjection(width, height)   lights, then the first reshape
//   buildMeshFromSettings()                     the first mesh (mesh/peelMesh.h)
//
// The shot tool, the benchmarks and the browser's layer start the same way,
// with their own picture's size.
#pragma once

// The lighting's one-time set-up of the window's context, then the viewport
// and projection for a window of this size, as before the first event.
void setUpLightingAndProjection(int width, int height);
