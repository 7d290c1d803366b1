// The turns of the rind that still lie on the fruit.
//
// Spiral curve t, column j, sits at latitude t*dLat + j*dSpiral and longitude
// j*dLon (both running sums), so column d of one curve is column 0 of the
// next: one revolution descends one band. Each curve is stored twice, as the
// lower edge of turn t (row 2t+1) and the upper edge of turn t+1 (row 2t+2).
#include <cmath>

#include "mesh/buildPhases.h"
#include "mesh/peelMesh.h"

void buildIntactTurns(BuildSteps& s)
{
    const float ax = s.rx - s.h, ay = s.ry - s.h, az = s.rz - s.h;  // inner face
    for (std::int32_t i = 2 * s.turns + 1; i < 2 * s.bands; i += 2) {
        s.lonAcc = 0.0f;
        s.spiralAcc = 0.0f;
        for (std::int32_t j = 0; j <= s.slices; ++j) {
            const double theta = double(s.latAcc) + double(s.spiralAcc);
            const double phi = s.lonAcc;
            const float sinTheta = static_cast<float>(std::sin(theta));
            const Vec3 u{static_cast<float>(sinTheta * std::sin(phi)),
                         static_cast<float>(std::cos(theta)),
                         static_cast<float>(sinTheta * std::cos(phi))};

            const Vec3 outer{s.rx * u.x, s.ry * u.y, s.rz * u.z};
            const Vec3 inner{ax * u.x, ay * u.y, az * u.z};
            outerVerts[i][j] = outerVerts[i + 1][j] = outer;
            innerVerts[i][j] = innerVerts[i + 1][j] = inner;

            // The ellipsoid's gradient (u.x/rx, u.y/ry, u.z/rz) scaled by
            // rx*ry*rz*sin(theta). The sin factor is kept: where rounding
            // carries theta just past pi the normal turns into the fruit.
            Vec3 n{1.0f, 1.0f, 1.0f};
            float length = 1.0f;
            if (i == 1 && j == 0) {
                n = {0.0f, 1.0f, 0.0f};  // the top pole itself, theta = 0
            } else {
                n = {static_cast<float>(double(s.rz) * s.ry * sinTheta * u.x),
                     static_cast<float>(double(s.rz) * s.rx * sinTheta * u.y),
                     static_cast<float>(double(s.rx) * s.ry * sinTheta * u.z)};
                length = static_cast<float>(
                    std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z));
            }
            const Vec3 unit{n.x / length, n.y / length, n.z / length};
            outerNormals[i][j] = outerNormals[i + 1][j] = unit;
            innerNormals[i][j] = innerNormals[i + 1][j] = Vec3{-unit.x, -unit.y, -unit.z};

            s.lonAcc += s.dLon;
            s.spiralAcc += s.dSpiral;
        }
        s.latAcc += s.dLat;
    }
}
