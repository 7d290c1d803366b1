// The fruit body under the rind: a plain latitude/longitude grid on the
// ellipsoid of the rind's inner face, so it stays whole however much is peeled.
//
//   row 0       top pole (0, b', 0)
//   row i       parallel at (i-1) latitude steps (row 1 lies on the pole itself)
//   row e+1     bottom pole (0, -b', 0)
//
// Every (d/8)-th column carries inverted normals: lit as if facing away, those
// meridians show as eight dark segment lines, 45 degrees apart.
#include <cmath>

#include "mesh/buildPhases.h"
#include "mesh/peelMesh.h"

bool buildFruitBody(BuildSteps& s)
{
    const std::int32_t rows = fruitRowCount(s.bands);
    fruitVerts = allocateGrid(rows, s.slices + 1);
    if (!fruitVerts.rows)
        return false;
    fruitNormals = allocateGrid(rows, s.slices + 1);
    if (!fruitNormals.rows)
        return false;

    const float ax = s.rx - s.h, ay = s.ry - s.h, az = s.rz - s.h;
    s.latAcc = 0.0f;
    for (std::int32_t j = 0; j <= s.slices; ++j) {
        fruitVerts[0][j] = {0.0f, ay, 0.0f};
        fruitNormals[0][j] = {0.0f, 1.0f, 0.0f};
        fruitVerts[s.bands + 1][j] = {0.0f, -ay, 0.0f};
        fruitNormals[s.bands + 1][j] = {0.0f, -1.0f, 0.0f};
    }

    for (std::int32_t i = 1; i <= s.bands; ++i) {
        s.lonAcc = 0.0f;
        const double theta = s.latAcc;
        const float sinTheta = static_cast<float>(std::sin(theta));
        const float cosTheta = static_cast<float>(std::cos(theta));
        for (std::int32_t j = 0; j <= s.slices; ++j) {
            const double phi = s.lonAcc;
            const Vec3 u{static_cast<float>(sinTheta * std::sin(phi)), cosTheta,
                         static_cast<float>(sinTheta * std::cos(phi))};
            fruitVerts[i][j] = {ax * u.x, ay * u.y, az * u.z};
            // The normal of a sphere, u, not of the ellipsoid.
            fruitNormals[i][j] = isSegmentLineColumn(j, s.slices) ? Vec3{-u.x, -u.y, -u.z} : u;
            s.lonAcc += s.dLon;
        }
        s.latAcc += s.dLat;
    }
    return true;
}
