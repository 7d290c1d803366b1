// A strip drawn on the CPU as the WebGL device's shaders draw it: every
// vertex transformed into clip coordinates and lit for both sides by the
// lighting equation, then filled or outlined (stripAssembly.h). The native
// tests' devices draw with it.
#pragma once

#include <cstdint>
#include <vector>

#include "device.h"
#include "stripAssembly.h"

// The strip's vertices, transformed and lit.
std::vector<StripVertex> shadeStripVertices(const ObjectVertex* vertices, std::int32_t count,
                                            const StripShading& shading);

// Appends the strip's filled triangles and outline edges.
void shadeStrip(const ObjectVertex* vertices, std::int32_t count, const StripShading& shading,
                std::vector<DeviceVertex>& triangles, std::vector<DeviceVertex>& lines);
