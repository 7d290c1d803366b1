// Whether a new mesh, and the drawing of it, fit in the memory this process
// can still take: asked before every build that a key makes, so that a key
// whose mesh would leave too little room is refused as a key whose build runs
// out of memory is, before anything is released or allocated.
//
// The grids are only part of it. Mesa's software renderer allocates for every
// frame as well, and unchecked: once the grids of a large mesh had taken the
// last of the room, the next frame died inside the driver. What a frame takes
// beyond the grids was measured at several densities and drawing modes
// (bench/frameMemory.cpp; bench/RESULTS.md has the figures and the method),
// and is reckoned here with a margin:
//
//   needed = grid bytes of the new mesh - grid bytes of the last build
//            (its grids are released first, and the allocator keeps their
//            memory for the new ones), never below 0
//          + when the new mesh has more entries than the last, the drawing:
//            fixedBytes + bytesPerEntry x entries, the second term at most
//            mostBytes.
//
// A mesh no larger than the last needs no room for its drawing: the driver
// already drew the larger one, or had the room for it when it was built.
// That room is reserved whole, not in part, because what the driver takes
// depends on how it draws (outlines take twice what filled surfaces take) and
// a drawing-mode key does not come through here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// Heap bytes of one grid entry: its Vec3 block (12 bytes in a 16-byte block
// of mimalloc's) and its reference in the row's table (8), with the row
// tables' rounding to the allocator's block sizes. Measured 24.4 to 25.3
// bytes per entry from 1.1 to 12 million entries.
constexpr std::int64_t gridBytesPerEntry = 28;

// What drawing a mesh takes beyond its grids.
struct DrawingMemory {
    std::int64_t fixedBytes;     // whatever the mesh
    std::int64_t bytesPerEntry;  // for each grid entry
    std::int64_t mostBytes;      // at most, for the entries: the driver draws in batches
    const char* use;             // what is done with the mesh, for messages: "draw"
};

// What drawing a mesh of this many grid entries takes beyond its grids.
constexpr std::int64_t drawingBytes(const DrawingMemory& drawing, std::int64_t entries)
{
    return drawing.fixedBytes + std::min(entries * drawing.bytesPerEntry, drawing.mostBytes);
}

constexpr std::int64_t mebibyte = 1 << 20;

// Mesa's llvmpipe drawing a frame, from a process that has drawn before (the
// viewer draws its first frame at start-up, before any key): measured at most
// 536 bytes per entry (outlines, 120,000 entries) and 230 MiB in all (7 to 12
// million entries).
constexpr DrawingMemory glDriverDrawing{0, 640, 320 * mebibyte, "draw"};

// The same before the process's first frame (the shot tool builds its meshes
// before it draws): the driver sets up its buffers and compiles its shaders
// then, measured 22.3 MiB resident at 620 x 160 and 30.2 at 1920 x 1080, the
// difference the pages of the picture, which the caller adds.
constexpr DrawingMemory glDriverFirstDrawing{32 * mebibyte, glDriverDrawing.bytesPerEntry,
                                             glDriverDrawing.mostBytes, glDriverDrawing.use};

// The driver's own start, before any frame or mesh: opening the display,
// loading the renderer and making a context current on a first surface.
// Charged to a fresh memory cgroup, the process's pages with the libraries'
// pages it reads in, it came to at most 21.7 MiB for the viewer's window (GLX,
// 620 x 160) and 18.2 MiB for the shot tool's (EGL without a window system);
// in a cgroup of 16 MiB the kernel killed the viewer's start, of 14 MiB the
// shot tool's.
constexpr std::int64_t glDriverStartBytes = 24 * mebibyte;

// The program's drawing: glDriverDrawing unless it sets another (before its
// first build).
extern DrawingMemory drawingMemory;

// What a mesh of this many bands and slices needs, in bytes, against what the
// system will still give the process (memory/processMemory.h; at least `needed`
// whenever it will give that much). Nothing is asked of the system when
// nothing is needed.
struct MeshRoom {
    std::int64_t needed;
    std::int64_t left;
};

MeshRoom measureMeshRoom(std::int32_t bands, std::int32_t slices);
// The needed part of it alone, asking the system nothing.
std::int64_t meshBytesNeeded(std::int32_t bands, std::int32_t slices);

// "would leave too little memory to draw it (it needs N MiB more and M MiB are
// left)", with the program's use of the mesh: the end of a refusal's message
// after the mesh it names.
std::string meshRoomRefusal(const MeshRoom& room);

// Whether the GL driver can start in what the process can still take, and
// then build and draw a first mesh that needs firstMeshBytes (0: that mesh is
// checked on its own once the driver has started): asked before the driver
// is started, since a start with too little room is ended by the kernel
// without a word. Left is below needed when it cannot.
MeshRoom measureDriverStartRoom(std::int64_t firstMeshBytes);

// "the OpenGL driver's start needs N MiB and M MiB are left" ("the OpenGL
// driver's start with the first mesh needs" when one was counted): the end
// of the refusal after "out of memory: ".
std::string driverStartRefusal(const MeshRoom& room);
