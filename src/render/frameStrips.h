// The strips of one frame: which grid entries the five passes send, in which
// order. The frame draws them and the export tool cuts the same strips into
// triangles, both through this one walk.
//
//   pass 1  outer rind   rows (0,1), (2,3), ... (2e,2e+1)    one strip
//   pass 2  inner rind   the same rows                       one strip
//   pass 3  odd edges    inner/outer along rows 1, 3 .. 2e-1  one strip
//   pass 4  even edges   inner/outer along rows 2, 4 .. 2e    one strip
//   pass 5  fruit body   rows (i, i+1), i = 0..e              one strip each
//
// Each column j = 0 .. d of a row (pair) sends its two entries, the upper row
// (or the inner surface) first. Passes 1 to 4 do not restart the strip between
// rows: on the fruit the end of one turn is the start of the next, so the join
// has no area.
#pragma once

#include <cstdint>

enum class FramePass : std::int32_t { outerRind, innerRind, oddEdges, evenEdges, fruitBody };

// Which pair of normal and vertex grids an entry comes from.
enum class FrameSurface : std::int32_t { outer, inner, fruit };

// Walks the five passes in drawing order over a mesh of `bands` bands and
// `slices` slices: for each strip, beginStrip(pass, firstOfPass), then
// entry(surface, row, column) for each entry it sends, then endStrip(pass).
template <typename BeginStrip, typename Entry, typename EndStrip>
void walkFrameStrips(std::int32_t bands, std::int32_t slices, BeginStrip&& beginStrip, Entry&& entry,
                     EndStrip&& endStrip)
{
    // One face of the rind: turn after turn, row 2t above row 2t+1.
    const auto rindFace = [&](FramePass pass, FrameSurface surface) {
        beginStrip(pass, true);
        for (std::int32_t i = 0; i <= 2 * bands; i += 2)
            for (std::int32_t j = 0; j <= slices; ++j) {
                entry(surface, i, j);
                entry(surface, i + 1, j);
            }
        endStrip(pass);
    };
    // The cut faces of the rind along every other row, from the first given.
    const auto cutEdges = [&](FramePass pass, std::int32_t firstRow) {
        beginStrip(pass, true);
        for (std::int32_t i = firstRow; i <= 2 * bands - 2 + firstRow; i += 2)
            for (std::int32_t j = 0; j <= slices; ++j) {
                entry(FrameSurface::inner, i, j);
                entry(FrameSurface::outer, i, j);
            }
        endStrip(pass);
    };

    rindFace(FramePass::outerRind, FrameSurface::outer);
    rindFace(FramePass::innerRind, FrameSurface::inner);
    cutEdges(FramePass::oddEdges, 1);
    cutEdges(FramePass::evenEdges, 2);

    for (std::int32_t i = 0; i <= bands; ++i) {
        beginStrip(FramePass::fruitBody, i == 0);
        for (std::int32_t j = 0; j <= slices; ++j) {
            entry(FrameSurface::fruit, i, j);
            entry(FrameSurface::fruit, i + 1, j);
        }
        endStrip(FramePass::fruitBody);
    }
}
