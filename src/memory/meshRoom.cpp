/*
 * Turns band and slice counts into bytes and pairs them with what the process can still take. The
 * estimate reads the global grids, so it must run before a build releases them. A refusal is due
 * when left falls below needed.
 */
#include "memory/meshRoom.h"

#include <algorithm>
#include <initializer_list>

#include "memory/processMemory.h"
#include "mesh/peelMesh.h"

DrawingMemory drawingMemory = glDriverDrawing;

std::int64_t meshBytesNeeded(std::int32_t bands, std::int32_t slices)
{
    // The entries of the grids as they stand (absent grids have none).
    std::int64_t lastEntries = 0;
    for (const MeshGrid* grid :
         {&outerVerts, &outerNormals, &innerVerts, &innerNormals, &fruitVerts, &fruitNormals})
        lastEntries += std::int64_t(grid->rowCount) * grid->columnCount;
    const std::int64_t entries = gridEntries(bands, slices);

    // With no grids standing, 1,000,000 entries need 28,000,000 bytes plus drawing capped at
    // 335,544,320: 363,544,320 in all.
    std::int64_t needed = std::max<std::int64_t>(0, (entries - lastEntries) * gridBytesPerEntry);
    if (entries > lastEntries)
        needed += drawingBytes(drawingMemory, entries);
    return needed;
}

MeshRoom measureMeshRoom(std::int32_t bands, std::int32_t slices)
{
    const std::int64_t needed = meshBytesNeeded(bands, slices);
    // Here a left of 0 means the system was not asked; it is still not below needed.
    if (needed == 0)
        return {0, 0};
    return {needed, processMemoryRoom(needed)};
}

namespace {

std::string mib(std::int64_t bytes) { return std::to_string(bytes / mebibyte); }

}  // namespace

std::string meshRoomRefusal(const MeshRoom& room)
{
    // Needed rounds up and left down, so 10.5 against 10.4 MiB reads 11 and 10.
    return std::string("would leave too little memory to ") + drawingMemory.use + " it (it needs " +
           mib(room.needed + mebibyte - 1) + " MiB more and " + mib(room.left) + " MiB are left)";
}

MeshRoom measureDriverStartRoom(std::int64_t firstMeshBytes)
{
    const std::int64_t needed = glDriverStartBytes + firstMeshBytes;
    return {needed, processMemoryRoom(needed)};
}

std::string driverStartRefusal(const MeshRoom& room)
{
    // Anything above the fixed start came from firstMeshBytes.
    const char* withMesh = room.needed > glDriverStartBytes ? " with the first mesh" : "";
    return std::string("the OpenGL driver's start") + withMesh + " needs " + mib(room.needed + mebibyte - 1) +
           " MiB and " + mib(room.left) + " MiB are left";
}
