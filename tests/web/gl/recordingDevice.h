// A recording stand-in for the drawing device of the browser's GL layer:
// every call is kept for the tests to read back, nothing is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "device.h"

struct DeviceLog {
    std::vector<std::vector<DeviceVertex>> triangleBatches;  // one per deviceDrawTriangles
    std::vector<std::vector<DeviceVertex>> lineBatches;      // one per deviceDrawLines
    std::vector<std::vector<std::int32_t>> viewports;
    std::vector<std::vector<bool>> clears;  // {colour, depth}
    std::vector<bool> depthTests;
};

DeviceLog& deviceLog();
void clearDeviceLog();
