/*
 * Appends the arguments of each device call to one process-wide log. Order is kept within each
 * list, but not between lists, so a clear cannot be placed relative to a draw.
 */
#include "recordingDevice.h"

DeviceLog& deviceLog()
{
    static DeviceLog log;
    return log;
}

void clearDeviceLog() { deviceLog() = DeviceLog{}; }

void deviceClear(bool colour, bool depth) { deviceLog().clears.push_back({colour, depth}); }

void deviceViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    deviceLog().viewports.push_back({x, y, width, height});
}

void deviceSetDepthTest(bool on) { deviceLog().depthTests.push_back(on); }

void deviceDrawTriangles(const DeviceVertex* vertices, std::int32_t count)
{
    // The range constructor copies the vertices, so the log does not depend on the caller's
    // buffer.
    deviceLog().triangleBatches.emplace_back(vertices, vertices + count);
}

void deviceDrawLines(const DeviceVertex* vertices, std::int32_t count)
{
    deviceLog().lineBatches.emplace_back(vertices, vertices + count);
}
