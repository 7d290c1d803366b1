// The frame: one complete picture of the rind and the fruit body.
#pragma once

// Draws one frame from the six grids and the scene state, first advancing the
// spin by one step while animating. Display callback, idle callback, and
// called directly by the keys that draw at once.
void display();
