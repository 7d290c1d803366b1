// A recording stand-in for the drawing device of the browser's GL layer:
// every call is kept for the tests to read back, and each strip is also
// drawn on the CPU as the WebGL device's shaders would draw it
// (stripShading.h), into the triangles and outline edges it makes.
#pragma once

#include <cstdint>
#include <vector>

#include "device.h"
#include "stripAssembly.h"

struct RecordedStrip {
    std::vector<ObjectVertex> vertices;
    StripShading shading;
};

struct DeviceLog {
    std::vector<RecordedStrip> strips;                       // one per deviceDrawStrip
    std::vector<std::vector<DeviceVertex>> triangleBatches;  // one per strip that fills any triangle
    std::vector<std::vector<DeviceVertex>> lineBatches;      // one per strip that outlines any edge
    std::vector<std::vector<std::int32_t>> viewports;
    std::vector<std::vector<bool>> clears;  // {colour, depth}
    std::vector<bool> depthTests;
    std::int32_t flushes = 0;
};

DeviceLog& deviceLog();
void clearDeviceLog();
