// The GL and GLU calls the viewer makes, carried out on the CPU and drawn
// through device.h. The calls themselves are declared by <GL/gl.h> and
// <GL/glu.h>; this header only adds what the tests need.
#pragma once

// Back to GL's start-up state: identity matrices, GL's default lights,
// materials and light model, lighting and depth test off, smooth shading,
// filled polygons, white colour. The device is not told.
void resetFixedFunctionState();
