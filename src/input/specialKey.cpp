// The first arrow on an axis chooses its direction (and speeds it up); after
// that the arrow pointing the chosen way speeds the spin up and the opposite
// one slows it down to a standstill. "0" or "r" frees the choice again.
// Each arrow, once it has chosen, moves the near side of the model its way.
#include "input/specialKey.h"

#include <GL/glut.h>

#include "app/sceneState.h"

namespace {

void speedUp(float& speed)
{
    if (100.0 * spinStep > speed)  // formed each time, never stored
        speed = speed + spinStep;
}

// A remainder below one step, left by rounding, is cleared, not carried on.
void slowDown(float& speed)
{
    if (speed < spinStep)
        speed = 0.0f;
    else
        speed = speed - spinStep;
}

// Arrow toward `direction` on an axis: chooses it if the axis is free, then
// speeds up when the axis turns that way and slows down otherwise.
void arrow(std::int32_t& dir, std::int32_t& dirFree, std::int32_t direction,
           void (*speedUpAxis)(), void (*slowDownAxis)())
{
    if (dirFree == 1) {
        dir = direction;
        dirFree = 0;
    }
    if (dir == direction)
        speedUpAxis();
    else
        slowDownAxis();
}

}  // namespace

void speedUpSpinX() { speedUp(spinSpeedX); }
void speedUpSpinY() { speedUp(spinSpeedY); }
void slowDownSpinX() { slowDown(spinSpeedX); }
void slowDownSpinY() { slowDown(spinSpeedY); }

void specialKey(int key, int /*x*/, int /*y*/)
{
    switch (key) {
    case GLUT_KEY_UP:
        arrow(spinDirX, spinDirFreeX, nearSideUp, speedUpSpinX, slowDownSpinX);
        break;
    case GLUT_KEY_DOWN:
        arrow(spinDirX, spinDirFreeX, nearSideDown, speedUpSpinX, slowDownSpinX);
        break;
    case GLUT_KEY_LEFT:
        arrow(spinDirY, spinDirFreeY, nearSideLeft, speedUpSpinY, slowDownSpinY);
        break;
    case GLUT_KEY_RIGHT:
        arrow(spinDirY, spinDirFreeY, nearSideRight, speedUpSpinY, slowDownSpinY);
        break;
    default:
        break;
    }
}
