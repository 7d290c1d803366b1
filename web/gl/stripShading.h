// A strip draw carried out on the CPU, as the WebGL device's shaders carry
// it out on the GPU: each vertex transformed to clip coordinates and lit in
// eye space (lightingEquation.h, both sides when the light model is
// two-sided), then the strip assembled into triangles and outline edges
// (stripAssembly.h). The native stand-ins for the device draw with it.
#pragma once

#include <vector>

#include "device.h"

void shadeStrip(const StripDraw& draw, std::vector<DeviceVertex>& triangles, std::vector<DeviceVertex>& lines);
