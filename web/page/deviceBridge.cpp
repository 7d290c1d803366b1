// What the page's benchmark and tests read of the drawing beneath the
// viewer: the vertex bytes on each side, and what comparing a frame's
// vertices with the last frame's costs.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fixedFunction.h"
#include "webglDevice.h"

extern "C" {

// Bytes of vertices the GPU holds for the frame's strips.
EMSCRIPTEN_KEEPALIVE double pageGpuVertexBytes() { return static_cast<double>(deviceVertexBytes()); }

// Bytes of vertices the layer compares every frame.
EMSCRIPTEN_KEEPALIVE double pageComparedBytes() { return static_cast<double>(keptStripBytes()); }

// Milliseconds one comparison of bytes equal bytes takes, the mean of
// repeats: what the layer spends each frame to find that nothing changed.
EMSCRIPTEN_KEEPALIVE double pageCompareMilliseconds(int bytes, int repeats)
{
    if (bytes <= 0 || repeats <= 0)
        return 0.0;
    std::vector<unsigned char> a(static_cast<std::size_t>(bytes), 1), b(a);
    // Read through volatile pointers, so that the comparison is made every time.
    unsigned char* volatile first = a.data();
    unsigned char* volatile second = b.data();
    volatile int differ = 0;
    const double start = emscripten_get_now();
    for (int r = 0; r < repeats; ++r)
        differ = differ + (std::memcmp(first, second, a.size()) != 0);
    return (emscripten_get_now() - start) / repeats;
}

}  // extern "C"
