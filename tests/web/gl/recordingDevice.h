// A recording stand-in for the drawing device of the browser's GL layer:
// every call is kept for the tests to read back, nothing is drawn. Each
// strip is shaded on the CPU (stripShading.h) into what the device would
// draw: a batch of triangles and one of outline edges, each when not empty.
#pragma once

#include <cstdint>
#include <vector>

#include "device.h"

// A strip as the layer handed it over.
struct LoggedStrip {
    std::int32_t slot;
    bool changed;
    std::int32_t count;
    bool colours;  // colours came with the vertices
};

struct DeviceLog {
    std::vector<LoggedStrip> strips;
    std::vector<std::int32_t> releases;  // deviceReleaseStrips's first slots
    std::vector<std::vector<DeviceVertex>> triangleBatches;
    std::vector<std::vector<DeviceVertex>> lineBatches;
    std::vector<std::vector<std::int32_t>> viewports;
    std::vector<std::vector<bool>> clears;  // {colour, depth}
    std::vector<bool> depthTests;
};

DeviceLog& deviceLog();
void clearDeviceLog();
