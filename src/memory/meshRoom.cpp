/*
 * Estimates the extra memory a mesh needs from the current grids' counts, then asks the system for
 * that much; the refusal text only formats the result.
 */
#include "memory/meshRoom.h"

#include <algorithm>
#include <initializer_list>

#include "memory/processMemory.h"
#include "mesh/peelMesh.h"

DrawingMemory drawingMemory = glDriverDrawing;

MeshRoom measureMeshRoom(std::int32_t bands, std::int32_t slices)
{
    // The entries of the grids as they stand (absent grids have none).
    std::int64_t lastEntries = 0;
    // After a failed build or releaseMesh() these counts are 0, so the new mesh is charged in
    // full.
    for (const MeshGrid* grid :
         {&outerVerts, &outerNormals, &innerVerts, &innerNormals, &fruitVerts, &fruitNormals})
        lastEntries += std::int64_t(grid->rowCount) * grid->columnCount;
    const std::int64_t entries = gridEntries(bands, slices);

    std::int64_t needed = std::max<std::int64_t>(0, (entries - lastEntries) * gridBytesPerEntry);
    if (entries > lastEntries)
        needed += drawingBytes(drawingMemory, entries);
    if (needed == 0)
        return {0, 0};
    return {needed, processMemoryRoom(needed)};
}

std::string meshRoomRefusal(const MeshRoom& room)
{
    const auto mib = [](std::int64_t bytes) { return std::to_string(bytes / mebibyte); };
    // Need rounds up and room rounds down, so 10.5 MiB against 10.2 reads 11 against 10, never as
    // equal.
    return std::string("would leave too little memory to ") + drawingMemory.use + " it (it needs " +
           mib(room.needed + mebibyte - 1) + " MiB more and " + mib(room.left) + " MiB are left)";
}
