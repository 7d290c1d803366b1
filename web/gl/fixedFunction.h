// The GL and GLU calls the viewer makes, kept as GL's state and drawn
// through device.h. The calls themselves are declared by <GL/gl.h> and
// <GL/glu.h>; this header only adds what the tests need.
//
// A strip is drawn with the state in force at its glEnd. Between glBegin and
// glEnd GL takes only vertices, normals, colours and materials, and refuses
// the rest; a material changed there applies to the whole strip.
#pragma once

// Back to GL's start-up state: identity matrices, GL's default lights,
// materials and light model, lighting and depth test off, smooth shading,
// filled polygons, white colour. The device is not told.
void resetFixedFunctionState();

// A matrix applied to clip coordinates after the projection, column-major as
// GL stores matrices: the page's own magnification and shift of the picture,
// which the viewer's frame knows nothing of. The identity (as at start-up)
// leaves the window's view exactly as it is. It acts on every vertex drawn
// from now on, whatever the projection is; resetFixedFunctionState restores
// the identity.
void setPictureMatrix(const float clipToPicture[16]);
// The matrix set last, as the next vertex will be seen through it.
void getPictureMatrix(float clipToPicture[16]);
