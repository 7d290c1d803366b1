// Arrow keys: direction and speed of the spin about x (up/down) and y (left/right).
#pragma once

#include <cstdint>

// The spin direction each arrow chooses (spinDirX for Up and Down, spinDirY
// for Left and Right): the way the model's near side then moves.
constexpr std::int32_t nearSideUp = -1;
constexpr std::int32_t nearSideDown = +1;
constexpr std::int32_t nearSideLeft = -1;
constexpr std::int32_t nearSideRight = +1;

// The GLUT special-key callback; only the four arrows do anything.
void specialKey(int key, int x, int y);

// One step faster, while below 100 spin steps.
void speedUpSpinX();
void speedUpSpinY();
// One step slower, ending at exactly 0.0 and never reversing.
void slowDownSpinX();
void slowDownSpinY();
