/*
 * Appends the arguments of each device call to one process-wide log, which grows until
 * clearDeviceLog replaces it, so a test clears it first to see only its own calls.
 */
#include "recordingDevice.h"

#include "stripShading.h"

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

void deviceDrawStrip(const ObjectVertex* vertices, std::int32_t count, const StripShading& shading)
{
    DeviceLog& log = deviceLog();
    log.strips.push_back({{vertices, vertices + count}, shading});
    std::vector<DeviceVertex> triangles, lines;
    shadeStrip(vertices, count, shading, triangles, lines);
    // Empty batches are not kept, so a batch's index matches its strip's only while every strip
    // yields that primitive.
    if (!triangles.empty())
        log.triangleBatches.push_back(std::move(triangles));
    if (!lines.empty())
        log.lineBatches.push_back(std::move(lines));
}

void deviceFlush() { ++deviceLog().flushes; }
