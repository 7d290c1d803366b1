// Character keys: the GLUT keyboard callback.
#pragma once

// Maps one key to a change of the scene state and its follow-up: a rebuild of
// the mesh, a frame drawn at once, a posted redisplay, or nothing.
void keyboard(unsigned char key, int x, int y);
