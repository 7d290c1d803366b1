// The frame: one complete picture of the rind and the fruit body.
#pragma once

// Draws one frame from the six grids and the scene state, first advancing the
// spin by one step while animating. Display callback, idle callback, and
// called directly by the keys that draw at once.
void display();

// One frame of the state as it is, without the spin's step, so that the
// picture shows the angles as they stand (the animation switch is left as it
// was). For the tools and the page, which draw a still on demand.
void displayStill();
