// The normal-flip pattern: a checker of inverted outer normals along the strip.
//
// Groups of rows start at r0 = 1, 5, 9, ... and within each the odd columns are
// visited. Rows r0 and r0+1 hold curve 2m on an intact turn (r0 = 4m+1), so
// every other curve carries inverted normals at every other column. Past the
// first group, column 1 moves one row down and column d-1 one row up, keeping
// both flipped vertices inside one turn at the ends of a revolution. Rows
// follow numbers only, so peeled turns are marked like intact ones.
#include "mesh/buildPhases.h"
#include "mesh/peelMesh.h"

namespace {

void negate(Vec3& v)
{
    v = {-v.x, -v.y, -v.z};
}

}  // namespace

void applyFlipPattern(std::int32_t bands, std::int32_t slices)
{
    for (std::int32_t r0 = 1; r0 < 2 * bands; r0 += 4) {
        for (std::int32_t j = 1; j < slices; j += 2) {
            std::int32_t r = r0;
            if (r0 > 2 && j == 1)
                r = r0 + 1;
            if (r0 > 2 && j + 2 >= slices)
                r = r0 - 1;
            negate(outerNormals[r][j]);
            negate(outerNormals[r + 1][j]);
        }
    }
}
