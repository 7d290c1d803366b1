// The scene in words: what the viewer shows, read from its settings, for a
// reader who cannot see the picture or wants the numbers behind it (the
// browser page's panel beside the canvas).
#pragma once

#include <string>

// One line per fact, in a fixed order, each "label\tvalue\n": turns peeled
// and the most that fit, the peel step, bands, slices, the semi-axes, the
// model's height, both spins, the animation, the drawing switches and the
// lights. Labels never change; values are short phrases.
std::string describeScene();
