// Arrow keys: direction and speed of the spin about x (up/down) and y (left/right).
#pragma once

// The GLUT special-key callback; only the four arrows do anything.
void specialKey(int key, int x, int y);

// One step faster, while below 100 spin steps.
void speedUpSpinX();
void speedUpSpinY();
// One step slower, ending at exactly 0.0 and never reversing.
void slowDownSpinX();
void slowDownSpinY();
