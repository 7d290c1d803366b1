// Checks of what must hold after every key, whatever keys came before: the
// limits the key rules keep the scene state within, and the shape and
// contents of the six grids that the last rebuild left behind.
//
// Shared by the key-sequence fuzzer and the soak test. Each function returns
// an empty string when all is well, or one line per broken rule, so that a
// failure names every rule it broke at once.
#pragma once

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/sceneState.h"
#include "mesh/peelMesh.h"

namespace sceneInvariantsDetail {

inline bool isFlag(std::int32_t value) { return value == 0 || value == 1; }
inline bool isDirection(std::int32_t value) { return value == -1 || value == 1; }

}  // namespace sceneInvariantsDetail

// The settings: every limit the keys promise to keep.
inline std::string sceneStateViolations()
{
    using namespace sceneInvariantsDetail;
    std::ostringstream out;
    out.precision(9);
    auto require = [&out](bool ok, const char* rule) {
        if (!ok)
            out << "  broken: " << rule << '\n';
    };

    // Peeling stops more than one band above the equator, so the cut latitude
    // and the cone standing on it are always well defined.
    require(peeledTurns >= 0, "peeledTurns >= 0");
    require(2 * peeledTurns + 2 < bandCount, "2*peeledTurns+2 < bandCount");
    require(bandCount >= 3 && bandCount % 3 == 0, "bandCount a multiple of 3, at least 3");
    require(sliceCount >= 24 && sliceCount % 24 == 0, "sliceCount a multiple of 24, at least 24");

    // A semi-axis is only ever shrunk while it is larger than its step.
    require(std::isfinite(radiusX) && radiusX > 0.0f, "radiusX finite and > 0");
    require(std::isfinite(radiusY) && radiusY > 0.0f, "radiusY finite and > 0");
    require(std::isfinite(radiusZ) && radiusZ > 0.0f, "radiusZ finite and > 0");

    // An arrow raises a speed only while it is below 100 steps, and lowers it
    // to exactly zero at most; the bound is formed in double, as a product.
    const double speedLimit = 101.0 * static_cast<double>(spinStep);
    require(spinSpeedX >= 0.0f && spinSpeedX < speedLimit, "0 <= spinSpeedX < 101*spinStep");
    require(spinSpeedY >= 0.0f && spinSpeedY < speedLimit, "0 <= spinSpeedY < 101*spinStep");
    require(isDirection(spinDirX), "spinDirX is -1 or +1");
    require(isDirection(spinDirY), "spinDirY is -1 or +1");

    // The frame wraps both angles back into one turn either way.
    require(std::fabs(angleX) <= 360.0f, "-360 <= angleX <= 360");
    require(std::fabs(angleY) <= 360.0f, "-360 <= angleY <= 360");

    require(isFlag(flipPattern), "flipPattern is 0 or 1");
    require(isFlag(flatShading), "flatShading is 0 or 1");
    require(isFlag(light0On), "light0On is 0 or 1");
    require(isFlag(light1On), "light1On is 0 or 1");
    require(isFlag(centreLightMode), "centreLightMode is 0 or 1");
    require(isFlag(animating), "animating is 0 or 1");
    require(isFlag(spinDirFreeX), "spinDirFreeX is 0 or 1");
    require(isFlag(spinDirFreeY), "spinDirFreeY is 0 or 1");

    require(stripPrimitive == 0x0008 || stripPrimitive == 0x0005,
            "stripPrimitive is GL_QUAD_STRIP or GL_TRIANGLE_STRIP");
    require(polygonMode == 0x1B02 || polygonMode == 0x1B01, "polygonMode is GL_FILL or GL_LINE");

    require(std::isfinite(lift), "lift finite");
    require(std::isfinite(coneSag) && std::isfinite(coneBase), "coneSag and coneBase finite");

    std::string text = out.str();
    if (!text.empty()) {
        std::ostringstream state;
        state.precision(9);
        state << "  state: bandCount=" << bandCount << " sliceCount=" << sliceCount
              << " peeledTurns=" << peeledTurns << " peelStep=" << peelStep
              << " radii=(" << radiusX << ", " << radiusY << ", " << radiusZ << ")"
              << " spinSpeed=(" << spinSpeedX << ", " << spinSpeedY << ")"
              << " spinDir=(" << spinDirX << ", " << spinDirY << ")"
              << " angle=(" << angleX << ", " << angleY << ")\n";
        text += state.str();
    }
    return text;
}

// One grid: the size it must have for the current counts and, with
// scanEntries, every row and entry present and no coordinate NaN or infinite.
inline std::string meshGridViolations(const char* name, const MeshGrid& grid,
                                      std::int32_t expectedRows, std::int32_t expectedColumns,
                                      bool scanEntries = true)
{
    std::ostringstream out;
    if (grid.rowCount != expectedRows || grid.columnCount != expectedColumns) {
        out << "  " << name << " is " << grid.rowCount << " x " << grid.columnCount
            << ", expected " << expectedRows << " x " << expectedColumns << '\n';
        return out.str();
    }
    if (!scanEntries)
        return out.str();
    if (!grid.rows) {
        out << "  " << name << " has no rows\n";
        return out.str();
    }
    for (std::int32_t i = 0; i < grid.rowCount; ++i) {
        if (!grid.rows[i]) {
            out << "  " << name << " row " << i << " is missing\n";
            return out.str();
        }
        for (std::int32_t j = 0; j < grid.columnCount; ++j) {
            if (!grid.rows[i][j]) {
                out << "  " << name << "[" << i << "][" << j << "] is missing\n";
                return out.str();
            }
            const Vec3& v = grid[i][j];
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                out.precision(9);
                out << "  " << name << "[" << i << "][" << j << "] = (" << v.x << ", " << v.y
                    << ", " << v.z << ") is not finite\n";
                return out.str();
            }
        }
    }
    return out.str();
}

// All six grids against the counts in the scene state: the rind grids have a
// row for each edge of each turn plus the two poles, the fruit grids one row
// per parallel plus the two poles, and one column more than slices.
inline std::string meshViolations(bool scanEntries = true)
{
    const std::int32_t rindRows = 2 * bandCount + 2;
    const std::int32_t fruitRows = bandCount + 2;
    const std::int32_t columns = sliceCount + 1;
    return meshGridViolations("outerVerts", outerVerts, rindRows, columns, scanEntries) +
           meshGridViolations("outerNormals", outerNormals, rindRows, columns, scanEntries) +
           meshGridViolations("innerVerts", innerVerts, rindRows, columns, scanEntries) +
           meshGridViolations("innerNormals", innerNormals, rindRows, columns, scanEntries) +
           meshGridViolations("fruitVerts", fruitVerts, fruitRows, columns, scanEntries) +
           meshGridViolations("fruitNormals", fruitNormals, fruitRows, columns, scanEntries);
}

// The sizes alone: cheap enough for every key.
inline std::string meshSizeViolations() { return meshViolations(false); }
