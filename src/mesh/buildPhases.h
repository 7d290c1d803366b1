// The phases of buildPeelMesh and the values they share. Internal to src/mesh.
#pragma once

#include <cstdint>

// The shape of one build and its steps. The accumulators are running
// single-precision sums of the steps: every angle of the mesh is read from
// them, never formed as an index times a step.
struct BuildSteps {
    float rx, ry, rz;     // semi-axes of the outer face
    float h;              // rind thickness
    std::int32_t slices;  // d
    std::int32_t bands;   // e
    std::int32_t turns;   // k, peeled turns

    float dLat;     // pi / e
    float dLon;     // 2 pi / d
    float dSpiral;  // dLat / d: one revolution of the spiral descends one band
    float latAcc;
    float lonAcc;
    float spiralAcc;
};

// Rows 0..2k of the rind: the peeled ribbon on the tangent cone and the seam.
void buildPeeledStrip(BuildSteps& s);

// Rows 2k+1..2e of the rind: the turns still lying on the fruit.
void buildIntactTurns(BuildSteps& s);

// The fruit body with its eight dark segment lines. False when its grids could
// not be allocated; what was allocated is released again.
bool buildFruitBody(BuildSteps& s);

// Checker of inverted outer normals along the strip.
void applyFlipPattern(std::int32_t bands, std::int32_t slices);
