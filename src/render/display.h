// The frame: one complete picture of the rind and the fruit body.
#pragma once

// How far in front of the eye the model's origin stands, before the lift
// lowers it: the frame moves the model this far along -z.
constexpr float modelDistance = 9.0f;

// Draws one frame from the six grids and the scene state, first advancing the
// spin by one step while animating. Display callback, idle callback, and
// called directly by the keys that draw at once.
void display();

// One frame of the state as it is, without the spin's step, so that the
// picture shows the angles as they stand (the animation switch is left as it
// was). For the tools and the page, which draw a still on demand.
void displayStill();
